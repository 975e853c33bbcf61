/*
 * Checks what greets a player who comes back after an absence: the gold on the card, its payment
 * when the card is collected or closed with the back key, and the lines that tell what went on
 * meanwhile. The scene tests send the running game away, let a second pass for the screen to open,
 * and compare balances with ones read before. The last two tests need no scene. They work on
 * AbsenceStory, which turns counts into lines, and on AbsenceMark, which keeps counts as text.
 */
#include "engine/sdl/SdlBackend.h"
#include "tests/scene/Shots.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "game/rewards/DailyReward.h"
#include "game/rewards/Vault.h"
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
    // Both are read before leaving, so the expected pay rests on the rate the board had then.
    // Eight hours are 28800 s, yet the card is to show 2 * 3555 = 7110 times the rate, not 28800
    // times.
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
    // Turns canvas units into a pixel: the picture is half the canvas in each direction, rows are
    // pitch bytes apart and a pixel takes four bytes. The point (140, 1210) reads column 70 of row
    // 605. RGBA32 puts red, green and blue in the first three bytes on any byte order.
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
    // Copied now, so the check after closing does not depend on what the handler keeps in its
    // field.
    const double first = handler->amount;
    d.Back();
    d.Advance(3);
    EXPECT_FALSE(handler->isOpening);
    EXPECT_DOUBLE_EQ(cc->CurrentGold(), gold + first);
    // A second absence shows that closing by key left nothing behind that would stop the screen
    // from opening again.
    d.AwayFor(3600);
    d.Advance(1);
    EXPECT_TRUE(handler->ScreenShown());
}

// The lines the card shows now, in order.
std::vector<std::string> StoryLines(TestDriver& d) {
    std::vector<std::string> out;
    // The card has a fixed set of line nodes and hides those it does not need. ActiveInHierarchy
    // also looks at the parents, so a closed card gives an empty list.
    for (size_t i = 0; i < TimeSinceAwayHandler::kStoryLines; ++i) {
        Node* line = d.Find("Canvas/Screens/WelcomeBack/Card/Body/Story/Line" + std::to_string(i));
        if (line && line->ActiveInHierarchy())
            out.push_back(line->FindChild("Text")->GetComponent<Text>()->text);
    }
    return out;
}

TEST_F(WelcomeBack, TheCardTellsTheStoryOfTheAbsence) {
    auto* handler = TimeSinceAwayHandler::Instance(d.Ctx());
    auto* stats = StatTracker::Instance(d.Ctx());
    auto* vault = Vault::Instance(d.Ctx());
    ASSERT_NE(stats, nullptr);
    ASSERT_NE(vault, nullptr);
    // Twelve slots: the first is taken, the last gets a gift, and ten stay empty for the return to
    // fill.
    Board({0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    gm->mergeSlots[11]->SetupGift();
    vault->gemsInVault = 120;
    d.Background();  // the save records where the game stood
    d.Clock().Advance(8 * 3600);
    d.Foreground();
    // What the fight did on the way back (the board's catch-up) counts into the story.
    stats->IncrementStat("killHunters", 40);
    stats->IncrementStat("merges", 3);
    // The card and its story come up during this second, so the counts had to rise before it.
    d.Advance(1);
    ASSERT_TRUE(handler->ScreenShown());
    const AbsenceStory& story = handler->Story();
    EXPECT_TRUE(story.measured);
    EXPECT_EQ(story.kills, 40);
    EXPECT_EQ(story.merges, 3);
    // 8 hours owe the board thousands of monsters; ten empty tiles took ten.
    EXPECT_EQ(story.monstersOwed, static_cast<int>(8 * 3600 / gm->maxSpawnTime));
    EXPECT_EQ(story.monstersPlaced, 10);
    EXPECT_EQ(story.gifts, 1);
    EXPECT_TRUE(story.vaultFull);
    const std::vector<std::string> lines = StoryLines(d);
    // Asked instead of assumed, because it depends on the state of the daily reward. Its line
    // belongs between the gifts and the vault.
    const bool daily = DailyReward::Instance(d.Ctx())->CanClaimToday();
    std::vector<std::string> expected = {
        "40 hunters beaten",
        "10 of " + CurrencyController::FormatToString(story.monstersOwed) + " new monsters fit",
        "3 merges made", "1 gift waits on the board"};
    if (daily) expected.push_back("Today's daily reward is ready");
    expected.push_back("Your vault is full: 120 gems");
    EXPECT_EQ(lines, expected);
    SceneShot(d.Ctx(), "welcome-back-story");

    // Collected, the next story starts from nothing owed.
    ASSERT_TRUE(d.Click("Canvas/Screens/WelcomeBack/Card/Body/Collect"));
    d.Advance(2);
    EXPECT_EQ(gm->returnSpawnsOwed, 0);
}

TEST(AbsenceStoryLines, WhatHasNothingToTellIsLeftOut) {
    struct Case {
        const char* name;
        AbsenceStory story;
        std::vector<std::string> lines;
    };
    AbsenceStory quiet;
    AbsenceStory one;
    one.measured = true;
    one.kills = 1;
    one.merges = 1;
    one.zonesPassed = 1;
    one.zoneNow = 4;
    one.monstersOwed = one.monstersPlaced = 1;
    AbsenceStory unmeasured = one;  // a save from before the marks: no counts to compare
    unmeasured.measured = false;
    AbsenceStory big;
    big.measured = true;
    big.kills = 12345;
    big.zonesPassed = 3;
    big.zoneNow = 9;
    big.monstersOwed = 4800;
    big.monstersPlaced = 11;
    big.gifts = 2;
    big.dailyReady = true;
    // A count of 1 takes the singular, and a count of 0 drops its line, as big does for merges.
    // When all the monsters owed found a place the line says arrived; with 11 placed of 4800 it
    // says how many fit. The unmeasured story still holds 1 kill, 1 merge and 1 zone but tells
    // only of the monster.
    const Case cases[] = {
        {"quiet", quiet, {}},
        {"one of each",
         one,
         {"1 hunter beaten", "Up 1 zone, to zone 4", "1 new monster arrived", "1 merge made"}},
        {"unmeasured", unmeasured, {"1 new monster arrived"}},
        {"big",
         big,
         {"12.3k hunters beaten", "Up 3 zones, to zone 9", "11 of 4.8k new monsters fit",
          "2 gifts wait on the board", "Today's daily reward is ready"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        for (const auto& l : c.story.Lines()) texts.push_back(l.text);
        EXPECT_EQ(texts, c.lines);
    }
}

TEST(AbsenceStoryLines, TheMarkReadsBackAndRefusesDamage) {
    AbsenceMark m;
    m.set = true;
    m.kills = 1234567;
    m.merges = 89;
    m.zone = 12;
    const AbsenceMark back = AbsenceMark::FromText(m.ToText());
    EXPECT_TRUE(back.set);
    EXPECT_EQ(back.kills, m.kills);
    EXPECT_EQ(back.merges, m.merges);
    EXPECT_EQ(back.zone, m.zone);
    // In turn: empty, one number short, letters in the first and last place, a negative number,
    // and one number too many. The refusal shows as set being false, so callers must look at set
    // before the counts.
    for (const char* bad : {"", "1|2", "a|2|3", "1|2|x", "-1|2|3", "1|2|3|4"})
        EXPECT_FALSE(AbsenceMark::FromText(bad).set) << bad;
}

}  // namespace
}  // namespace lk
