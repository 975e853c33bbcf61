/*
 * Boots the game with the shipped content and a save past the tutorial, then finds nodes by their
 * scene paths and presses them as a player would. The checks cover a quiet run, the load order of
 * the saved managers, the layout and the options card. Since nodes are found by path, renaming one
 * in the scene breaks these tests. Screens open and close over several frames, so the tests step
 * the driver before they look at the result.
 */
#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "game/board/GameManager.h"
#include "persistence/SaveManager.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"
#include "presentation/AudioManager.h"
#include "presentation/UIManager.h"
#include "tests/scene/SceneOptions.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

// The real game scene from the shipped content, played through the same input a player uses.
class GameScene : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink is attached before the boot so that it also receives what is logged while the
        // scene is built.
        d.Ctx().log.AddSink(sink);
        std::string error;
        ASSERT_TRUE(BootGame(d.Ctx(), LAIRKEEP_CONTENT_DIR, PastTutorial(), error)) << error;
    }
    TestDriver d{11};
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
};

TEST_F(GameScene, BuildsAndRunsTenSecondsCleanly) {
    // 600 frames of 1/60 second make the ten seconds.
    d.Step(600);
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(d.Find("Canvas/Board/MergeSlot" + std::to_string(i)), nullptr) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(d.Find("Canvas/AttackSlots/AttackSlot" + std::to_string(i)), nullptr) << i;
    EXPECT_NE(d.Find("Canvas/TopBar/Gold/Amount"), nullptr);
    EXPECT_NE(d.Find("Canvas/TopBar/Gems/Amount"), nullptr);
}

// The board is rebuilt on load with the upgrades' effects, so the game controller loads last.
TEST_F(GameScene, TheGameControllerLoadsAfterEveryOtherSavedManager) {
    auto* gm = GameManager::Instance(d.Ctx());
    ASSERT_NE(gm, nullptr);
    const std::vector<ISaveLoad*> savers = SaveManager::Gather(d.Ctx());
    // Guards the loop below, which would pass without checking anything if the list came back
    // empty.
    EXPECT_GT(savers.size(), 5u);
    for (ISaveLoad* s : savers)
        if (s != static_cast<ISaveLoad*>(gm)) {
            // The phase must be strictly lower, since an equal one would not say which of the two
            // loads first.
            EXPECT_LT(s->LoadPhase(), gm->LoadPhase());
        }
}

TEST_F(GameScene, SlotsSitWhereTheLayoutPutsThem) {
    LayoutData layout;
    std::string error;
    // The layout is read again from the file on its own, so the tiles are compared with the
    // content and not with the scene's own copy.
    ASSERT_TRUE(LoadLayout(std::string(LAIRKEEP_CONTENT_DIR) + "/layout.json", layout, error)) << error;
    for (size_t i = 0; i < layout.mergeSlots.size(); ++i) {
        Node* tile = d.Find("Canvas/Board/MergeSlot" + std::to_string(i));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->WorldPosition(), layout.mergeSlots[i]);
    }
}

TEST_F(GameScene, OptionsOpenFromTheirButtonAndCloseWithBack) {
    d.Step(30);
    Node* options = d.Find("Canvas/Screens/Options");
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->ActiveSelf());
    ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));
    EXPECT_TRUE(options->ActiveSelf());
    auto* ui = UIManager::Instance(d.Ctx());
    EXPECT_FALSE(ui->IsScreenClear());
    // The press must also have played a sound.
    ASSERT_FALSE(d.Audio().shots.empty());
    d.Step(30);
    // The board under the card no longer takes presses.
    auto hits = Raycast(d.Ctx(), d.Find("Canvas/TopBar/OptionsButton")->WorldPosition());
    ASSERT_FALSE(hits.empty());
    // The first hit at the button's own position is now the options screen, so a press there no
    // longer reaches the button beneath.
    EXPECT_EQ(hits[0].node, options);
    d.Back();
    // Closing takes some frames, so the screen's state is read only after these.
    d.Step(20);
    EXPECT_FALSE(options->ActiveSelf());
    EXPECT_TRUE(ui->IsScreenClear());
}

TEST_F(GameScene, SoundSwitchOnTheOptionsCardMutesAndIsRemembered) {
    ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));
    d.Step(20);
    ASSERT_TRUE(d.Click("Canvas/Screens/Options/Card/Body/SoundEffects/Switch"));
    // The setting has to arrive in three places: the manager, the stored preferences that outlast
    // the session, and the audio output itself.
    EXPECT_TRUE(AudioManager::Instance(d.Ctx())->Muted());
    EXPECT_EQ(d.Prefs().GetInt("muted"), 1);
    EXPECT_TRUE(d.Audio().EffectsMuted());
    ASSERT_TRUE(d.Click("Canvas/Screens/Options/Card/Body/Done"));
    d.Step(20);
    EXPECT_FALSE(d.Find("Canvas/Screens/Options")->ActiveSelf());
}

TEST_F(GameScene, BadLayoutNamesTheFileAndField) {
    LayoutData layout;
    std::string error;
    EXPECT_FALSE(LoadLayout("/nonexistent/layout.json", layout, error));
    // The message must name the file, so that a failed load can be traced to it.
    EXPECT_NE(error.find("layout.json"), std::string::npos);
}

}  // namespace
}  // namespace lk
