/*
 * Follows a boost through its cycle: waiting, an offer on a flying button, the card that activates
 * it, the run, and waiting again. Read takes the values of the five receivers from the game and
 * combat managers, and Boosted builds the values expected for one boost, so a single comparison
 * also catches a boost that leaks into another receiver. Tests reach an offer by playing frames
 * until it comes, or by moving nextBoostTime to now and playing one. Others restart the game in
 * mid-boost or look at pixels of rendered pictures.
 */
#include "engine/platform/Paths.h"
#include "tests/scene/Shots.h"
#include "engine/scene/Node.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/Widgets.h"
#include "game/combat/CombatManager.h"
#include "game/economy/BoostManager.h"
#include "game/economy/StatTracker.h"
#include "persistence/SaveManager.h"
#include "presentation/UIScreen.h"
#include "services/notifications/NotificationDisplay.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/RestartFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace lk {
namespace {

namespace fs = std::filesystem;

// What each boost's receiver holds, in type order: damage, spawn speed, income, attack speed,
// extra spawn levels.
using Receivers = std::array<float, kBoostTypeCount>;
// Four receivers are multipliers and rest at 1; the extra spawn levels are added and rest at 0.
const Receivers kNeutral{1, 1, 1, 1, 0};

// The order must match the values of BoostType, since Boosted uses the type as an index into the
// same array. The casts are there because a braced list does not allow narrowing conversions to
// float.
Receivers Read(GameContext& ctx) {
    auto* gm = GameManager::Instance(ctx);
    auto* combat = CombatManager::Instance(ctx);
    return {combat->temporaryDamageMult, gm->spawnMult, static_cast<float>(gm->incomeMult),
            combat->temporaryAttackSpeedMult, static_cast<float>(gm->spawnLevelBoost)};
}

// Neutral everywhere but the one boosted receiver.
Receivers Boosted(BoostType type, float magnitude) {
    Receivers r = kNeutral;
    // Spawn levels are whole numbers, so the fraction is cut off: a magnitude of 2.5 is expected
    // as 2. The other magnitudes arrive unchanged, which is why the tests can compare floats
    // exactly.
    r[static_cast<size_t>(type)] =
        type == BoostType::SpawnLevel ? static_cast<float>(static_cast<int>(magnitude)) : magnitude;
    return r;
}

std::string Toast(GameContext& ctx) {
    return NotificationDisplay::Instance(ctx)->displayText->text;
}

// Adds the boost manager to the booted scene, with helpers to wait for an offer and to find the
// button that carries it.
class BoostScene : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        manager = BoostManager::Instance(d.Ctx());
        ASSERT_NE(manager, nullptr);
    }
    // Plays frames until the offer comes; the seconds it took, or -1.
    double WaitForOffer(double limit) {
        const DateTime from = d.Clock().now;
        // The limit is in seconds at 60 frames each, so 95 allows 5700 frames. The result is read
        // from the game clock, and -1 keeps a timeout apart from an offer that was there at once,
        // which gives 0.
        for (int i = 0; i < limit * 60 && manager->boostState != BoostState::Available; ++i) d.Step(1);
        if (manager->boostState != BoostState::Available) return -1;
        return DateTime::SecondsBetween(from, d.Clock().now);
    }
    Node* FlyingButton() { return d.Find("Canvas/Boosts/BoostButton"); }
    BoostManager* manager = nullptr;
};

TEST_F(BoostScene, AnOfferIsTakenRunsOutAndTheNextComesLater) {
    StatTracker* stats = StatTracker::Instance(d.Ctx());
    Node* badge = d.Find("Canvas/BottomBar/boosts/Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(manager->boostState, BoostState::Waiting);
    EXPECT_FALSE(FlyingButton()->ActiveSelf());
    const double firstIn = DateTime::SecondsBetween(d.Clock().now, manager->nextBoostTime);
    EXPECT_GE(firstIn, 44);
    EXPECT_LE(firstIn, 90);
    ASSERT_TRUE(d.Click("Canvas/BottomBar/boosts"));
    EXPECT_EQ(Toast(d.Ctx()), "Next boost in " + BoostManager::ClockText(manager->SecondsToNextOffer()));

    // The first offer is due within 90 seconds, so 95 leaves a little room before the wait gives
    // up.
    const double waited = WaitForOffer(95);
    ASSERT_GE(waited, 0) << "no offer within 95 seconds";
    EXPECT_NEAR(waited, firstIn, 1.1);
    EXPECT_TRUE(FlyingButton()->ActiveSelf());
    EXPECT_TRUE(badge->ActiveSelf());
    // The game picks the type, so everything from here on is compared with that type's template
    // and not with fixed numbers.
    const BoostType type = manager->currentBoost.boostType;
    const BoostTemplate* t = manager->GetTemplate(type);
    EXPECT_EQ(manager->buttonIcon->sprite, t->boostIcon);

    d.Advance(0.7f);  // it has flown in
    EXPECT_NEAR(FlyingButton()->position.x, 92, 1);
    ASSERT_TRUE(d.Click(FlyingButton()->FindChild("Button")));
    UIScreen* screen = manager->boostScreen;
    ASSERT_TRUE(screen->IsOpen());
    EXPECT_EQ(manager->superchargedText->text, "SUPERCHARGED");
    EXPECT_EQ(manager->boostText->text,
              t->FormatDescription(t->superchargeConfig.magnitude, t->superchargeConfig.time));
    // Opening the card must not change any receiver; only Activate does.
    EXPECT_EQ(Read(d.Ctx()), kNeutral);
    d.Advance(0.4f);

    ASSERT_TRUE(d.Click("Canvas/Screens/Boost/Card/Body/Activate"));
    const DateTime started = d.Clock().now;
    EXPECT_EQ(manager->boostState, BoostState::Active);
    EXPECT_EQ(Read(d.Ctx()), Boosted(type, t->superchargeConfig.magnitude));
    EXPECT_EQ(stats->GetStat("boosts"), 1);
    // A supercharged boost counts in both statistics, as a boost and as a super boost.
    EXPECT_EQ(stats->GetStat("superBoosts"), 1);
    EXPECT_EQ(BoostManager::Shared(d.Ctx()).activations, 1);
    EXPECT_FALSE(screen->IsOpen());
    EXPECT_FALSE(badge->ActiveSelf());
    d.Advance(0.7f);  // flown out
    EXPECT_FALSE(FlyingButton()->ActiveSelf());
    Node* running = d.Find("Canvas/Boosts/BoostRunning");
    EXPECT_TRUE(running->ActiveSelf());
    EXPECT_EQ(manager->runningIcon->sprite, t->boostIcon);

    // The bottom bar's button now tells how long is left.
    const float time = t->superchargeConfig.time;
    // 0.7 seconds have been played since the activation, so about 4.3 remain. That fits a time
    // beginning with 0:0 and a ring that is nearly empty.
    d.Advance(time - 5);
    EXPECT_EQ(manager->boostState, BoostState::Active);
    EXPECT_EQ(Read(d.Ctx()), Boosted(type, t->superchargeConfig.magnitude));
    EXPECT_LT(manager->runningIconFillbar->fillAmount, 0.1f);
    ASSERT_TRUE(d.Click("Canvas/BottomBar/boosts"));
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the text begins with this prefix.
    EXPECT_EQ(Toast(d.Ctx()).rfind("Boost running: 0:0", 0), 0u) << Toast(d.Ctx());
    EXPECT_EQ(Toast(d.Ctx()).substr(Toast(d.Ctx()).size() - 5), " left");
    EXPECT_FALSE(screen->IsOpen());

    // More than the 4.3 seconds or so that were left, so the boost ends on its own within these
    // frames.
    d.Advance(6);
    EXPECT_EQ(manager->boostState, BoostState::Waiting);
    EXPECT_EQ(Read(d.Ctx()), kNeutral);
    EXPECT_FALSE(running->ActiveSelf());
    // The next offer is set kNextOfferSeconds after the boost ends, so taking that off gives the
    // moment it ended, and with it how long it ran.
    const double ranFor =
        DateTime::SecondsBetween(started, manager->nextBoostTime) - BoostManager::kNextOfferSeconds;
    EXPECT_NEAR(ranFor, time, 1.1);

    const double toNext = manager->SecondsToNextOffer();
    // The second offer has to come when the manager's own countdown said it would, again within
    // about a second.
    const double next = WaitForOffer(160);
    ASSERT_GE(next, 0);
    EXPECT_NEAR(next, toNext, 1.1);
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

TEST_F(BoostScene, EveryBoostReachesItsReceiverAndHandsItBack) {
    for (int i = 0; i < kBoostTypeCount; ++i) {
        const auto type = static_cast<BoostType>(i);
        // Names the boost type in the message of any check that fails inside this pass of the
        // loop.
        SCOPED_TRACE(BoostTypeName(type));
        // Makes the offer due now, so the single frame that follows brings it out without the long
        // wait.
        manager->nextBoostTime = d.Clock().now;
        d.Step(1);
        ASSERT_EQ(manager->boostState, BoostState::Available);
        // Replaces the type the game picked. It has to happen before the card opens, so that the
        // card and the activation both use this one.
        manager->currentBoost.boostType = type;
        ASSERT_TRUE(d.Click("Canvas/BottomBar/boosts"));
        ASSERT_TRUE(manager->boostScreen->IsOpen());
        d.Advance(0.4f);
        ASSERT_TRUE(d.Click("Canvas/Screens/Boost/Card/Body/Activate"));
        // Activation applies the supercharged magnitude and time of the template, so both the
        // receiver and the end are worked out from them.
        const MagnitudeTimePair super = manager->GetTemplate(type)->superchargeConfig;
        EXPECT_EQ(Read(d.Ctx()), Boosted(type, super.magnitude));
        // The clock passes the end: the receiver is handed its neutral value.
        d.Clock().Advance(super.time + 1);
        d.Step(1);
        EXPECT_EQ(manager->boostState, BoostState::Waiting);
        EXPECT_EQ(Read(d.Ctx()), kNeutral);
        d.Advance(0.3f);  // the card has finished closing
    }
    // One activation for each type: the count grows by one per pass and none is counted twice.
    EXPECT_EQ(BoostManager::Shared(d.Ctx()).activations, kBoostTypeCount);
}

TEST_F(BoostScene, FiveMinutesInTheBackgroundEndAOneMinuteBoostOnTheFirstFrameBack) {
    // Starts a boost directly, without an offer or a card: magnitude 2 for 60 seconds.
    manager->ActivateBoost(BoostType::Income, 2, 60);
    d.Advance(1);
    d.Background();
    d.Clock().Advance(300);
    // The clock is 300 seconds on with only about 59 left to run, yet the state holds while the
    // game is in the background. No frames are played by hand after Foreground, so the end has to
    // come from that call.
    EXPECT_EQ(manager->boostState, BoostState::Active);
    d.Foreground();
    EXPECT_EQ(manager->boostState, BoostState::Waiting);
    EXPECT_EQ(Read(d.Ctx()), kNeutral);
    EXPECT_FALSE(d.Find("Canvas/Boosts/BoostRunning")->ActiveSelf());
}

// Boots one game after another so that a boost saved by the first can be looked at in the next.
class BoostRestart : public RestartFixture {
  protected:
    // The manager is looked up again for each boot because it belongs to the new game. An ASSERT
    // in a helper only leaves that helper, so callers wrap this in ASSERT_NO_FATAL_FAILURE to stop
    // the test as well.
    void Boot(const DateTime& now) {
        ASSERT_NO_FATAL_FAILURE(BootAt(now, 41));
        manager = BoostManager::Instance(d->Ctx());
        ASSERT_NE(manager, nullptr);
        d->Step(2);
    }
    // Takes an offer of the given type through the screens, as the player does.
    void TakeOffer(BoostType type) {
        manager->nextBoostTime = d->Clock().now;
        d->Step(1);
        ASSERT_EQ(manager->boostState, BoostState::Available);
        // The swap of type has to come between the offer and the tap that opens its card.
        manager->currentBoost.boostType = type;
        ASSERT_TRUE(d->Click("Canvas/BottomBar/boosts"));
        d->Advance(0.4f);
        ASSERT_TRUE(d->Click("Canvas/Screens/Boost/Card/Body/Activate"));
        ASSERT_EQ(manager->boostState, BoostState::Active);
    }

    BoostManager* manager = nullptr;
};

TEST_F(BoostRestart, ARunningBoostComesBackWithTheTimeItHadLeft) {
    ASSERT_NO_FATAL_FAILURE(Boot(DateTime(2024, 5, 1, 9, 0, 0)));
    // The free super boost is used up by the offer taken next and turns it into a hypercharged
    // one.
    manager->AddFreeSuperBoosts(1);
    ASSERT_NO_FATAL_FAILURE(TakeOffer(BoostType::Damage));
    const MagnitudeTimePair super = manager->GetTemplate(BoostType::Damage)->superchargeConfig;
    // Hypercharging doubles the time but not the strength: the receiver is still compared with
    // super.magnitude below.
    const double duration = super.time * 2;  // hypercharged
    d->Advance(30);
    SaveManager::ForceSave(d->Ctx());
    const double leftAtSave = manager->SecondsLeft();
    const DateTime savedAt = d->Clock().now;

    // 20 seconds closed on top of the 30 played, so 50 of the full duration are gone.
    ASSERT_NO_FATAL_FAILURE(Boot(savedAt.AddSeconds(20)));
    EXPECT_EQ(manager->boostState, BoostState::Active);
    EXPECT_EQ(Read(d->Ctx()), Boosted(BoostType::Damage, super.magnitude));
    EXPECT_NEAR(manager->SecondsLeft(), leftAtSave - 20, 1.5);
    EXPECT_NEAR(manager->SecondsLeft(), duration - 50, 2);
    // The ring is measured against the doubled duration, so the full length has to survive the
    // restart as well as the time left.
    EXPECT_NEAR(manager->runningIconFillbar->fillAmount, manager->SecondsLeft() / duration, 0.02);
    EXPECT_TRUE(manager->RunIsHypercharged());
    EXPECT_TRUE(d->Find("Canvas/Boosts/BoostRunning")->ActiveSelf());
    EXPECT_FALSE(d->Find("Canvas/Boosts/BoostButton")->ActiveSelf());
    // The free super boost was spent before the save and must not come back with the load.
    EXPECT_EQ(manager->freeSupers, 0);

    d->Advance(static_cast<float>(manager->SecondsLeft()) + 1);
    EXPECT_EQ(manager->boostState, BoostState::Waiting);
    EXPECT_EQ(Read(d->Ctx()), kNeutral);
    EXPECT_EQ(d->Ctx().log.ErrorCount(), 0);
}

TEST_F(BoostRestart, ABoostThatRanOutWhileClosedStaysOver) {
    ASSERT_NO_FATAL_FAILURE(Boot(DateTime(2024, 5, 1, 9, 0, 0)));
    ASSERT_NO_FATAL_FAILURE(TakeOffer(BoostType::SpawnSpeed));
    SaveManager::ForceSave(d->Ctx());
    const DateTime savedAt = d->Clock().now;

    // An hour outlasts the boost, so the load has to leave the receivers neutral instead of
    // applying the saved boost again.
    ASSERT_NO_FATAL_FAILURE(Boot(savedAt.AddHours(1)));
    EXPECT_EQ(manager->boostState, BoostState::Waiting);
    EXPECT_FALSE(manager->IsRunning());
    EXPECT_EQ(Read(d->Ctx()), kNeutral);
}

// The boost card and the running indicator, drawn by the real renderer offscreen. Set
// LAIRKEEP_SHOT_DIR to keep the pictures for a look.
class BoostShots : public BoostScene {
  protected:
    std::string Shot(const std::string& name) { return SceneShot(d.Ctx(), name); }
    // Reads one pixel at a canvas position. The picture is half the canvas in each direction, so
    // canvas (100, 50) is pixel (50, 25). Rows are stepped by pitch, as a row may be longer in
    // memory than its pixels, and the surface must have four bytes per pixel in the order red,
    // green, blue, alpha, which LoadRgba provides.
    static SDL_Color Pixel(SDL_Surface* rgba, Vec2 canvas) {
        const int x = static_cast<int>(canvas.x / 2), y = static_cast<int>(canvas.y / 2);
        const uint8_t* p = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    }
    // Loads a picture and converts it to the byte order that Pixel expects, whatever format the
    // file had. The loaded surface is freed here; the converted one belongs to the caller, who
    // frees it with SDL_FreeSurface. The result is null if loading or converting fails.
    static SDL_Surface* LoadRgba(const std::string& path) {
        SDL_Surface* s = IMG_Load(path.c_str());
        if (!s) return nullptr;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        return rgba;
    }
};

TEST_F(BoostShots, TheBoostCardAndTheRunningIndicator) {
    Board({0, 1, 2, 3, 0, 1, 2});
    manager->nextBoostTime = d.Clock().now;
    d.Step(1);
    manager->currentBoost.boostType = BoostType::Damage;
    d.Advance(0.8f);
    SDL_Surface* offer = LoadRgba(Shot("boost-offer"));
    ASSERT_NE(offer, nullptr);
    // The gold button is drawn over the battle strip, not hidden behind it.
    SDL_Color face = Pixel(offer, FlyingButton()->WorldPosition() + Vec2{-58, 0});
    // Gold has strong red and green with little blue. The limits are loose so that shading does
    // not matter.
    EXPECT_GT(face.r, 150);
    EXPECT_GT(face.g, 100);
    EXPECT_LT(face.b, 90);
    SDL_FreeSurface(offer);
    ASSERT_TRUE(d.Click(FlyingButton()->FindChild("Button")));
    d.Advance(0.5f);
    SDL_Surface* card = LoadRgba(Shot("boost-card"));
    ASSERT_NE(card, nullptr);
    // The card's parchment at its middle, the red medallion of the damage boost above it.
    const Node* medal = d.Find("Canvas/Screens/Boost/Card/Body/Medal");
    SDL_Color disc = Pixel(card, medal->WorldPosition() + Vec2{0, 120});
    // Comparing red with green tells a red disc from a pale one, which would be just as high in
    // red.
    EXPECT_GT(disc.r, disc.g + 60);
    SDL_Color parchment = Pixel(card, d.Find("Canvas/Screens/Boost/Card")->WorldPosition() + Vec2{-380, 200});
    EXPECT_GT(parchment.r, 180);
    SDL_FreeSurface(card);

    ASSERT_TRUE(d.Click("Canvas/Screens/Boost/Card/Body/Activate"));
    d.Advance(40);
    SDL_Surface* board = LoadRgba(Shot("boost-running"));
    ASSERT_NE(board, nullptr);
    // Two thirds left: the ring keeps the damage red clockwise from the top round to the
    // bottom left, and has emptied on the upper left.
    const Vec2 centre = d.Find("Canvas/Boosts/BoostRunning")->WorldPosition();
    // Clockwise from the top this point lies a quarter of the way round, inside the two thirds
    // that are kept. The next one, just above the left end, lies at about 0.79 and so in the part
    // that has emptied.
    SDL_Color kept = Pixel(board, centre + Vec2{50, 0});
    SDL_Color gone = Pixel(board, centre + Vec2{-50, -12});
    EXPECT_GT(kept.r, kept.g + 60);
    EXPECT_LT(gone.r, 90);
    // No frame is played between the picture and this check, so the text and the time left belong
    // to the same moment.
    EXPECT_EQ(manager->runningTimeText->text, BoostManager::ClockText(manager->SecondsLeft()));
    SDL_FreeSurface(board);
}

}  // namespace
}  // namespace lk
