/*
 * Finds the content folder by testing each candidate for a layout.json; the last one, a path fixed
 * at build time, is returned untested, so a missing folder only shows when the layout is loaded.
 */
#include "app/Content.h"

#include <filesystem>

namespace lk {

std::string FindContentDir(const std::string& preferred, const std::string& argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!preferred.empty() && fs::exists(fs::path(preferred) / "layout.json", ec)) return preferred;
    if (!argv0.empty()) {
        fs::path exe = fs::absolute(argv0, ec).parent_path();
        for (fs::path p :
             {exe / "content", exe.parent_path() / "content", exe.parent_path().parent_path() / "content"})
            if (fs::exists(p / "layout.json", ec)) return p.string();
    }
    return LAIRKEEP_CONTENT_DIR;
}

}  // namespace lk
