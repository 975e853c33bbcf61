#pragma once
#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "game/board/GameManager.h"
#include "tests/scene/SceneOptions.h"

#include <gtest/gtest.h>

namespace lk {

// The real game scene from the shipped content, with a fixed seed and fake services. Its new
// game starts past the first-run tutorial unless a fixture's Options() ask for it.
class BoardFixture : public ::testing::Test {
  protected:
    virtual GameSceneOptions Options() const { return options; }
    void SetUp() override {
        d.Ctx().log.AddSink(sink);
        std::string error;
        ASSERT_TRUE(BootGame(d.Ctx(), LAIRKEEP_CONTENT_DIR, Options(), error)) << error;
        gm = GameManager::Instance(d.Ctx());
        ASSERT_NE(gm, nullptr);
        d.Step(2);
    }
    // Empties the board, then puts the given levels on merge slots 0, 1, ... (-1 leaves one empty).
    void Board(std::initializer_list<int> levels) {
        for (auto* s : gm->AllSlots()) s->SetupEmpty(true);
        int i = 0;
        for (int l : levels) {
            if (l >= 0) gm->AddMonsterToSlot(gm->mergeSlots[i], l);
            ++i;
        }
        d.Step(1);
    }
    int CountActive() const {
        int n = 0;
        for (auto* s : gm->mergeSlots) n += s->IsActive();
        return n;
    }
    // Built in this order and torn down in the reverse: the driver (and its scene) before the sink.
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    TestDriver d{21};
    // A fixture may ask for more of the game (the splash card) before SetUp builds it.
    GameSceneOptions options = PastTutorial();
    GameManager* gm = nullptr;
};

}  // namespace lk
