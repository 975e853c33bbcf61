#pragma once
#include "engine/data/ContentReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace lk {

// A content file as shipped, parsed; a file that does not load fails the test that asked for it.
inline nlohmann::json ShippedContent(const std::string& file) {
    nlohmann::json doc;
    std::string error;
    EXPECT_TRUE(ContentReader::LoadFile(std::string(LAIRKEEP_CONTENT_DIR) + "/" + file, doc, error)) << error;
    return doc;
}

}  // namespace lk
