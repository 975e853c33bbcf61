#pragma once
#include "persistence/SaveData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lk {

// The text of the save file: one JSON object of typed entries, sealed by a checksum of
// everything before it, so that a cut or damaged file is told apart from a whole one.
//
//   {"format":"lairkeep-save","version":1,"entries":{"gold":{"d":150.5},"w0_levelData":{"s":"1,-1"},
//    "timesReset":{"i":0},"hasRated":{"b":false}},"crc32":"1c291ca3"}
//
// Kinds: "i" 32-bit int, "b" bool, "d" double (the texts "nan", "inf", "-inf" for the values JSON
// has no number for), "s" string, "h" a string that is not UTF-8, as hex. Doubles are written in
// their shortest exact form, so every value reads back bit for bit.
class SaveCodec {
  public:
    static constexpr int kVersion = 1;

    // Keys that are not UTF-8 cannot be written and are left out, listed in `skipped`.
    static std::string Encode(const SaveDictionary& entries, std::vector<std::string>* skipped = nullptr);
    // False with the reason when the text is not a whole save of ours. Entries of a kind this
    // version does not know are left out and listed in `skipped`; the rest still loads.
    static bool Decode(const std::string& text, SaveDictionary& out, std::string& why,
                       std::vector<std::string>* skipped = nullptr);

    static uint32_t Crc32(const char* data, size_t size);
    static bool IsUtf8(const std::string& s);
};

}  // namespace lk
