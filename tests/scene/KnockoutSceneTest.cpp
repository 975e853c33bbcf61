/*
 * Plays out a monster's knockout on a real board and checks what the player sees, hears and pays.
 * Most tests take the same path: a huge hit fells a fighter, a tap on its tile opens the revive
 * card, and a press or a direct call to the knockout manager tries to buy the revival. The
 * fixture's helpers share the first attack slot, so FallenFighter has to run before OpenCard has
 * anything to tap. Later tests cover waking by other means, a refused drag, pixel checks on
 * screenshots and the automatic reviver.
 */
#include "engine/anim/Particles.h"
#include "tests/scene/Shots.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/Widgets.h"
#include "game/board/BoardView.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/AutoReviver.h"
#include "game/combat/KnockoutTimer.h"
#include "game/combat/MonsterKnockoutManager.h"
#include "game/economy/CurrencyController.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "services/notifications/NotificationDisplay.h"
#include "tests/scene/BoardFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace lk {
namespace {

// The shipped game, where a monster that falls in the fight sleeps for half a minute.
class KnockoutScene : public BoardFixture {
  protected:
    void SetUp() override {
        // The base setup comes first because the lookups below need the context from d.
        BoardFixture::SetUp();
        knockouts = MonsterKnockoutManager::Instance(d.Ctx());
        currency = CurrencyController::Instance(d.Ctx());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null manager.
        ASSERT_NE(knockouts, nullptr);
        ASSERT_NE(currency, nullptr);
    }
    // A level-7 monster fighting in the first attack slot, then down.
    MonsterObject* FallenFighter() {
        Board({});
        int entry = 0;
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this function
        // returns a pointer.
        EXPECT_TRUE(gm->TryInstantiate(7, entry));
        gm->attackSlots[0]->Setup(entry, 7, true, false);
        d.Step(1);
        gm->DamageMonster(entry, 1e15);
        return gm->GetMonster(entry);
    }
    // Reaches an exact balance by adding the difference: going from 50 to 9 adds -41.
    void SetGems(double gems) { currency->AddCurrency(gems - Gems(), CurrencyType::Diamonds); }
    double Gems() const { return currency->GetCurrency(CurrencyType::Diamonds); }
    bool Heard(const std::string& clip) {
        auto& shots = d.Audio().shots;
        return std::any_of(shots.begin(), shots.end(), [&](const auto& s) { return s.clip == clip; });
    }
    UIScreen* Card() const { return knockouts->reviveScreen; }
    Node* BuyButton() const { return &knockouts->purchaseButton->GetNode(); }
    // Taps the fallen fighter and lets the card finish opening.
    void OpenCard() {
        d.Click(&gm->attackSlots[0]->GetNode());
        d.Advance(0.3f);
        ASSERT_TRUE(Card()->IsOpen());
    }
    MonsterKnockoutManager* knockouts = nullptr;
    CurrencyController* currency = nullptr;
};

TEST_F(KnockoutScene, TappingAFallenFighterOffersToWakeItForItsLevelsPrice) {
    EXPECT_FLOAT_EQ(knockouts->maxKnockoutTime, 30);
    EXPECT_FALSE(AutoReviver::Instance(d.Ctx())->autoRevive);
    MonsterObject* m = FallenFighter();
    // One gem short of the price of 10 that a level-7 monster costs below.
    SetGems(9);
    OpenCard();
    EXPECT_EQ(knockouts->MenuCost(), 10);
    EXPECT_NE(knockouts->gemCostText->text.find("10"), std::string::npos);
    EXPECT_EQ(knockouts->descriptionText->text,
              gm->GetWorldMonster(7).name + " is unconscious and needs to recover!");
    ASSERT_NE(knockouts->currentAvatar, nullptr);
    EXPECT_TRUE(knockouts->currentAvatar->IsDead());  // lying in its death pose
    EXPECT_FALSE(knockouts->purchaseButton->interactable);

    // Nine gems buy nothing, whichever way the button is reached.
    d.Click(BuyButton());
    // The direct call goes past the greyed-out button, so the manager itself has to refuse the
    // purchase.
    EXPECT_FALSE(knockouts->PurchaseRevive());
    EXPECT_TRUE(m->Dead());
    EXPECT_EQ(Gems(), 9);
    EXPECT_TRUE(Card()->IsOpen());
}

TEST_F(KnockoutScene, TheButtonLightsUpWhenTheGemsArriveAndChargesOnce) {
    MonsterObject* m = FallenFighter();
    SetGems(9);
    OpenCard();
    Image* face = knockouts->purchaseButton->GetNode().GetComponent<Image>();
    // Copied by value, because face points at the live image whose colour is about to change.
    const Color grey = face->color;
    SetGems(12);  // a gift lands while the card is up
    // The card is still open from before the gift, so it gets a frame to notice the new balance.
    d.Step(1);
    EXPECT_TRUE(knockouts->purchaseButton->interactable);
    EXPECT_NE(face->color, grey);

    // Emptied so that Heard can only find a clip played by this purchase.
    d.Audio().shots.clear();
    const int revives = GameManager::Shared(d.Ctx()).revives;
    d.Click(BuyButton());
    EXPECT_FALSE(m->Dead());
    // The 12 gems less the price of 10. The same 2 must remain after the second press below.
    EXPECT_EQ(Gems(), 2);
    EXPECT_FALSE(Card()->IsOpen());
    EXPECT_TRUE(knockouts->knockedOutMonsters.empty());
    EXPECT_EQ(GameManager::Shared(d.Ctx()).revives, revives + 1);
    EXPECT_TRUE(Heard("Revive"));
    d.Click(BuyButton());  // the closing card takes no second payment
    EXPECT_FALSE(knockouts->PurchaseRevive());
    EXPECT_EQ(Gems(), 2);
}

TEST_F(KnockoutScene, TheCardShowsTheTimeLeftInMinutesAndSeconds) {
    MonsterObject* m = FallenFighter();
    OpenCard();
    // Whole seconds are expected with the fraction dropped. The .9 leaves room for the tick: 87.9
    // less 0.5 is 87.4, which still reads 01:27.
    const std::pair<float, const char*> cases[] = {{87.9f, "01:27"}, {27.9f, "00:27"}, {9.9f, "00:09"}};
    for (auto [left, shown] : cases) {
        m->knockoutTime = left;  // less at most half a second's tick
        d.Step(1);
        EXPECT_EQ(knockouts->timeText->text, shown);
    }
}

TEST_F(KnockoutScene, AMonsterThatWakesWhileTheCardIsUpIsNeverPaidFor) {
    MonsterObject* m = FallenFighter();
    SetGems(50);
    OpenCard();
    m->knockoutTime = 0.3f;
    // Stops on the first frame the monster is awake, so the card is checked in that very frame.
    // The limit of 60 turns a monster that never wakes into a failure instead of a hang.
    for (int i = 0; i < 60 && m->Dead(); ++i) d.Step(1);
    ASSERT_FALSE(m->Dead());
    EXPECT_FALSE(Card()->IsOpen()) << "the card closes in the frame the monster wakes";
    d.Click(BuyButton());
    EXPECT_FALSE(knockouts->PurchaseRevive());
    EXPECT_EQ(Gems(), 50);
}

TEST_F(KnockoutScene, APressJustAfterSomethingElseWokeTheMonsterChargesNothing) {
    MonsterObject* m = FallenFighter();
    SetGems(50);
    OpenCard();
    gm->ReviveMonster(m);  // woken by other means in this very frame, before the card noticed
    EXPECT_TRUE(Card()->IsOpen());
    // No frame has passed since the revival, so the purchase has to look at the monster itself,
    // refuse, and close the stale card.
    EXPECT_FALSE(knockouts->PurchaseRevive());
    EXPECT_EQ(Gems(), 50);
    EXPECT_FALSE(Card()->IsOpen());
}

TEST_F(KnockoutScene, WithoutKnockoutsATapWakesTheMonsterAtOnce) {
    // Set before the fall. The monster still goes down with a limit of zero, but the tap then
    // revives it free of charge and without the card.
    knockouts->SetMaxKnockoutTime(0);
    MonsterObject* m = FallenFighter();
    ASSERT_TRUE(m->Dead());
    SetGems(50);
    d.Audio().shots.clear();
    d.Click(&gm->attackSlots[0]->GetNode());
    EXPECT_FALSE(m->Dead());
    EXPECT_TRUE(BoardView::Instance(d.Ctx())->reviveParticles->IsPlaying());
    EXPECT_TRUE(Heard("Revive"));
    EXPECT_FALSE(Card()->IsOpen());
    EXPECT_EQ(Gems(), 50);
}

TEST_F(KnockoutScene, ASleeperCannotBeDraggedAndSaysSo) {
    Board({4});
    MonsterObject* m = gm->GetMonster(gm->mergeSlots[0]->AvatarIndex());
    gm->DamageMonster(gm->mergeSlots[0]->AvatarIndex(), 1e15);
    d.DragFromTo(gm->mergeSlots[0]->GetNode().WorldPosition(), gm->mergeSlots[7]->GetNode().WorldPosition());
    EXPECT_EQ(gm->mergeSlots[0]->ItemIndex(), 4);
    // The same object must still be there, not just a monster of the same level.
    EXPECT_EQ(gm->GetMonster(gm->mergeSlots[0]->AvatarIndex()), m);
    EXPECT_EQ(gm->mergeSlots[7]->State(), TileState::Empty);
    EXPECT_EQ(NotificationDisplay::Instance(d.Ctx())->displayText->text,
              "Cannot move unconscious monster! Tap to revive it!");
}

// The board with sleepers and their dials, then the revive card over it. Set LAIRKEEP_SHOT_DIR
// to keep the pictures.
TEST_F(KnockoutScene, Screenshot) {
    Board({2, 4, 1, 3, -1, 5, 0, -1, 2});
    for (int i = 0; i < 3; ++i) {
        int entry = 0;
        // Levels 7, 6 and 5 go into attack slots 0, 1 and 2.
        ASSERT_TRUE(gm->TryInstantiate(7 - i, entry));
        gm->attackSlots[i]->Setup(entry, 7 - i, true, false);
    }
    d.Advance(1);
    gm->DamageMonster(gm->attackSlots[0]->AvatarIndex(), 1e15);
    gm->DamageMonster(gm->mergeSlots[1]->AvatarIndex(), 1e15);
    // Well short of the 30 of maxKnockoutTime, so both sleepers are still down and keep their
    // timers.
    d.Advance(9);
    ASSERT_EQ(knockouts->timers.size(), 2u);
    // Enough for the price of 10, which the green button checked at the end depends on.
    SetGems(25);

    auto shot = [&](const std::string& name) {
        const std::string path = SceneShot(d.Ctx(), name);
        SDL_Surface* s = IMG_Load(path.c_str());
        EXPECT_NE(s, nullptr) << path;
        return s;
    };
    // The colour at a canvas point of a half-size shot.
    auto pixel = [](SDL_Surface* s, Vec2 canvas) {
        // RGBA32 puts the bytes in the order red, green, blue, alpha on every platform, so they
        // can be read by index whatever format the image loaded as.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        // Rows are stepped by pitch because they may be padded. Canvas point (100, 47) becomes row
        // 23, column 50, which is 23 * pitch + 200 bytes in.
        const uint8_t* p = static_cast<uint8_t*>(rgba->pixels) +
                           static_cast<int>(canvas.y / 2) * rgba->pitch + static_cast<int>(canvas.x / 2) * 4;
        // Copied out before the surface that owns the bytes is freed.
        SDL_Color c{p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(rgba);
        return c;
    };

    // Taken before the card opens and covers the board.
    SDL_Surface* board = shot("knockout-board");
    ASSERT_NE(board, nullptr);
    // The dial's dark back shows just outside its blue ring.
    KnockoutTimer* dial = knockouts->timers[1];
    SDL_Color rim = pixel(board, dial->GetNode().WorldPosition() + Vec2{0, 47});
    EXPECT_LT(rim.r + rim.g + rim.b, 200);
    SDL_FreeSurface(board);

    OpenCard();
    d.Advance(0.3f);
    SDL_Surface* card = shot("knockout-card");
    ASSERT_NE(card, nullptr);
    // Parchment beside the description, and the green of an affordable purchase.
    SDL_Color paper = pixel(card, knockouts->descriptionText->GetNode().WorldPosition() + Vec2{-400, 0});
    EXPECT_GT(paper.r, 200);
    SDL_Color buy = pixel(card, BuyButton()->WorldPosition() + Vec2{-250, 0});
    // Green only has to beat red and blue, so small changes of shade do not break the check.
    EXPECT_GT(buy.g, buy.r);
    EXPECT_GT(buy.g, buy.b);
    SDL_FreeSurface(card);
}

}  // namespace
}  // namespace lk

namespace lk {
namespace {

// The automatic reviver at work: its ring fills over the sleeper's tile, the dial set aside.
TEST_F(KnockoutScene, TheRevivingRingOnTheBoard) {
    Board({3, 2, 1});
    auto* reviver = AutoReviver::Instance(d.Ctx());
    ASSERT_NE(reviver, nullptr);
    reviver->SetReviveTime(12);
    gm->DamageMonster(gm->mergeSlots[1]->AvatarIndex(), 1e15);
    // Shorter than the revive time of 12, so the ring is caught while still filling. The low bound
    // of 0.2 leaves room for a late start.
    d.Advance(8);
    ASSERT_EQ(reviver->Target(), gm->mergeSlots[1]);
    EXPECT_GT(reviver->Progress(), 0.2f);
    EXPECT_TRUE(reviver->progressImage->GetNode().ActiveInHierarchy());
    SceneShot(d.Ctx(), "reviver-ring");
}

}  // namespace
}  // namespace lk
