#include "app/Content.h"
#include "app/Runner.h"
#include "engine/platform/Paths.h"
#include "persistence/SaveCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace lk {
namespace {

// The end of a headless run on a damaged save, with the bot's kills paying out in flights, tears
// the game down in order: under the sanitizers, any use of a service already gone aborts here.
TEST(HeadlessRun, ANanGoldSaveEndsCleanly) {
    const std::string folder = DesktopPaths::MakeTempDataFolder();
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder + "/Monster1");
    SaveDictionary entries;
    entries["gold"] = std::numeric_limits<double>::quiet_NaN();
    std::ofstream(folder + "/Monster1/gameData.txt", std::ios::binary) << SaveCodec::Encode(entries);

    RunConfig config;
    config.headless = true;
    config.bot = true;
    config.seconds = 60;
    config.seed = 3;
    config.dataDir = folder;
    config.contentDir = LAIRKEEP_CONTENT_DIR;
    const int code = RunHeadless(config);
    EXPECT_TRUE(code == 0 || code == 3) << code;  // 3: the run saw the balance as it was saved
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lk
