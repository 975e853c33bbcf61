#pragma once
#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "engine/platform/Paths.h"
#include "tests/scene/SceneOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace lk {

// The real game started more than once on one data folder, as a player starts it again.
class RestartFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = DesktopPaths::MakeTempDataFolder();
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        d.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // A fresh start of the game on the folder, its clock at `now`; a new game there starts past
    // the first-run tutorial unless the options ask for it.
    void BootAt(const DateTime& now, uint64_t seed, const GameSceneOptions& options = PastTutorial()) {
        d.reset();
        d = std::make_unique<TestDriver>(seed);
        d->Device().dataFolder = folder;
        d->Clock().Set(now);
        d->Ctx().log.AddSink(sink);
        std::string error;
        ASSERT_TRUE(BootGame(d->Ctx(), LAIRKEEP_CONTENT_DIR, options, error)) << error;
    }

    // Built in this order and torn down in the reverse: the game before its log sink and folder.
    std::string folder;
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    std::unique_ptr<TestDriver> d;
};

}  // namespace lk
