#include "engine/sdl/SdlBackend.h"
#include "tests/scene/Shots.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "persistence/SaveManager.h"
#include "presentation/UIManager.h"
#include "tests/scene/BoardFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace lk {
namespace {

using WelcomeBack = BoardFixture;

TEST_F(WelcomeBack, EightHoursAwayShowsTheDoubledGoldAndCollectingPaysIt) {
    auto* handler = TimeSinceAwayHandler::Instance(d.Ctx());
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(SaveManager::Instance(d.Ctx()), nullptr) << "the game scene has no save manager";
    auto* cc = CurrencyController::Instance(d.Ctx());
    const double gps = gm->GetTotalGPS();
    const double gold = cc->CurrentGold();
    d.AwayFor(8 * 3600);
    d.Advance(1);
    ASSERT_TRUE(handler->ScreenShown());
    EXPECT_DOUBLE_EQ(handler->amount, 2 * 3555 * gps);
    Node* amount = d.Find("Canvas/Screens/WelcomeBack/Card/Body/Earned/Amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->GetComponent<Text>()->text, CurrencyController::FormatToString(7110 * gps));

    const std::string path = SceneShot(d.Ctx(), "welcome-back");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    // The card is drawn over the dimmed board: the parchment at its middle, not the board.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    auto at = [&](Vec2 canvas) {
        uint8_t* p =
            static_cast<uint8_t*>(rgba->pixels) + int(canvas.y / 2) * rgba->pitch + int(canvas.x / 2) * 4;
        return SDL_Color{p[0], p[1], p[2], 255};
    };
    SDL_Color card = at({540 - 400, 960 + 250});
    EXPECT_GT(card.r, 180);
    EXPECT_GT(card.g, 160);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);

    ASSERT_TRUE(d.Click("Canvas/Screens/WelcomeBack/Card/Body/Collect"));
    d.Advance(3);
    EXPECT_DOUBLE_EQ(cc->CurrentGold(), gold + 7110 * gps);
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

TEST_F(WelcomeBack, TheBackKeyClosesItPaysAndTheNextReturnOpensItAgain) {
    auto* handler = TimeSinceAwayHandler::Instance(d.Ctx());
    ASSERT_NE(handler, nullptr);
    auto* cc = CurrencyController::Instance(d.Ctx());
    const double gold = cc->CurrentGold();
    d.AwayFor(3600);
    d.Advance(1);
    ASSERT_TRUE(handler->ScreenShown());
    const double first = handler->amount;
    d.Back();
    d.Advance(3);
    EXPECT_FALSE(handler->isOpening);
    EXPECT_DOUBLE_EQ(cc->CurrentGold(), gold + first);
    d.AwayFor(3600);
    d.Advance(1);
    EXPECT_TRUE(handler->ScreenShown());
}

}  // namespace
}  // namespace lk
