/*
 * Tests the coins and gems that fly from a reward to its counter. The balance is credited as soon
 * as the reward is given; the pieces carry only the amount still to be shown, and their landings
 * raise OnReceiveCurrency and move the counter. The fixture records those landings and the sounds,
 * while the tests advance the driver's clock and compare the records with the balance. The rule
 * behind most of them is that the landed shares add up exactly to the reward, once, however the
 * flight ends.
 */
#include "engine/anim/Particles.h"
#include "tests/scene/Shots.h"
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/CurrencyBlast.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace lk {
namespace {

// A top bar with the two counters' icons, the currency controller and the blast, nothing else.
class Blasts : public ::testing::Test {
  protected:
    void SetUp() override {
        GameContext& c = ctx();
        c.playSound = [this](const std::string& k, float v) { sounds.emplace_back(k, v); };
        Scene& s = c.GetScene();
        Node* managers = s.CreateNode("Managers");
        cc = managers->AddChild("CurrencyController")->AddComponent<CurrencyController>();
        Node* canvas = s.CreateNode("Canvas");
        Node* bg = canvas->AddChild("Backdrop");
        bg->position = {540, 960};
        bg->size = {1080, 1920};
        auto* img = bg->AddComponent<Image>();
        img->shape = Shape::Rect;
        img->color = Color::RGB(0x1f3a2a);
        img->gradientBottom = Color::RGB(0x6a5a8a);
        Node* top = canvas->AddChild("TopBar");
        gold = Icon(top, "Gold", {90, 80}, "coin");
        gems = Icon(top, "Gems", {590, 80}, "gem");
        layer = canvas->AddChild("Flying");
        // Takes the layer and both icons, so these have to exist first. The icons are the targets
        // the pieces fly to.
        blast = BuildCurrencyBlast(c, layer, gold, gems);
        cc->LoadDefault();
        token = CurrencyBlast::OnReceiveCurrency(c).Subscribe([this](double a, CurrencyType t) {
            received.push_back({a, t, ctx().time.frameCount});
        });
        // Drops whatever the setup itself played, so a test sees only its own sounds.
        sounds.clear();
    }
    // The handler captures the fixture, so it is removed while the context and the records still
    // exist.
    void TearDown() override { CurrencyBlast::OnReceiveCurrency(ctx()).Unsubscribe(token); }
    GameContext& ctx() { return d.Ctx(); }
    // Returns the icon inside the counter, not the counter, because the pieces aim at the icon and
    // make it bounce.
    static Node* Icon(Node* parent, const std::string& name, Vec2 pos, const std::string& sprite) {
        Node* counter = parent->AddChild(name);
        counter->position = pos;
        Node* icon = counter->AddChild("Icon");
        icon->size = {100, 100};
        icon->AddComponent<Image>()->sprite = sprite;
        return icon;
    }
    double Sum(CurrencyType t) const {
        double s = 0;
        for (auto& r : received)
            if (r.type == t) s += r.amount;
        return s;
    }
    // Counts visible children that have an Image. Idle pieces are switched off and so are left
    // out.
    int ActivePieces() const {
        int n = 0;
        for (auto& ch : blast->GetNode().Children())
            if (ch->ActiveSelf() && ch->GetComponent<Image>()) ++n;
        return n;
    }
    std::string Shot(const std::string& name) { return SceneShot(ctx(), name); }

    struct Received {
        double amount;
        CurrencyType type;
        // The frame of the landing, by which a test can tell that pieces landed one after another.
        int64_t frame;
    };
    // Declared before the driver: the scene's teardown still reports landings to them.
    std::vector<std::pair<std::string, float>> sounds;
    std::vector<Received> received;
    TestDriver d{9};
    EventToken token;
    // These point into the driver's scene and are not owned here. They must not be used once a
    // test has cleared the scene or destroyed their node.
    CurrencyController* cc = nullptr;
    CurrencyBlast* blast = nullptr;
    Node* gold = nullptr;
    Node* gems = nullptr;
    Node* layer = nullptr;
};

TEST_F(Blasts, GemsFlyAsManyAsTheAmountAtMostFiveAndLandAfterTwoSeconds) {
    struct Case {
        double gems;
        int minPieces, maxPieces;
    };
    // Fractions of a gem get no piece of their own: 4.9 flies as at most 4, and 0.5 as none. Large
    // amounts stop at 5 pieces.
    const std::vector<Case> cases = {{2, 2, 2}, {100, 3, 5}, {4.9, 3, 4}, {0.5, 0, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.gems);
        received.clear();
        sounds.clear();
        // Read before the call, because AddGems credits the balance at once.
        double before = cc->CurrentDiamonds();
        CurrencyBlast::AddGems(ctx(), c.gems, {540, 1200});
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].first, "GemSpawn");
        EXPECT_FLOAT_EQ(sounds[0].second, 0.75f);
        int flying = blast->PiecesInFlight(CurrencyType::Diamonds);
        EXPECT_GE(flying, c.minPieces);
        EXPECT_LE(flying, c.maxPieces);
        EXPECT_EQ(ActivePieces(), flying);
        d.Advance(1.95f);
        EXPECT_TRUE(received.empty());  // nothing before the flight is over
        d.Advance(0.5f);
        EXPECT_EQ(Sum(CurrencyType::Diamonds), c.gems);
        EXPECT_EQ(cc->CurrentDiamonds(), before + c.gems);
        // A reward too small for a piece is still reported, in one landing, hence at least 1.
        EXPECT_EQ(received.size(), static_cast<size_t>(std::max(flying, 1)));  // one landing a piece
        EXPECT_EQ(ActivePieces(), 0);
        d.Advance(2);
        EXPECT_EQ(Sum(CurrencyType::Diamonds), c.gems);  // once
    }
}

TEST_F(Blasts, WholeGemsLandAsWholeShares) {
    // 7 over 3 pieces is 2 each with 1 left over, and the remainder goes to the first piece to
    // land: 3, 2, 2.
    blast->Burst({540, 1200}, gems, 3, 7, EffectSpace::Screen, CurrencyType::Diamonds);
    d.Advance(3);
    ASSERT_EQ(received.size(), 3u);
    std::vector<double> shares;
    for (auto& r : received) shares.push_back(r.amount);
    EXPECT_EQ(shares, (std::vector<double>{3, 2, 2}));
    // The pieces land one after another, so the counter ticks up.
    EXPECT_LT(received[0].frame, received[1].frame);
    EXPECT_LT(received[1].frame, received[2].frame);
}

TEST_F(Blasts, SharesOfAnyAmountAddUpExactly) {
    // Chosen to provoke rounding: 0.1 and a third have no exact binary form, 1e30 and 2.5e200 are
    // far beyond whole-number precision, and the literal just above 2 to the power of 53 is itself
    // rounded when read. The negative amount must be split just as exactly.
    const std::vector<double> amounts = {7,  3, 0.1, 1.0 / 3, 123456.789, 1e30, 2.5e200, 9007199254740993.0,
                                         -12};
    for (double a : amounts)
        for (int n : {1, 2, 3, 4, 5, 7}) {
            received.clear();
            blast->Burst({540, 1400}, gold, n, a, EffectSpace::Screen, CurrencyType::Gold);
            d.Advance(2.6f);
            EXPECT_LE(received.size(), static_cast<size_t>(n))
                << a << " over " << n;  // empty coins say nothing
            EXPECT_EQ(blast->FlightCount(), 0u);
            double sum = 0;
            for (auto& r : received) sum += r.amount;
            // Compared without a tolerance. The shares have to add up to the amount in the very
            // order in which they land.
            EXPECT_EQ(sum, a) << a << " over " << n;
        }
}

TEST_F(Blasts, GoldIsCreditedWhenEarnedAndTheCoinSoundPlaysAsItLands) {
    double before = cc->CurrentGold();
    CurrencyBlast::AddGold(ctx(), 250, {540, 900});
    int flying = blast->PiecesInFlight(CurrencyType::Gold);
    EXPECT_GE(flying, 4);
    EXPECT_LE(flying, 5);
    EXPECT_EQ(blast->AmountInFlight(CurrencyType::Gold), 250);
    EXPECT_EQ(cc->CurrentGold(), before + 250);
    // Coins start silently, unlike gems, which sound as they set off.
    EXPECT_TRUE(sounds.empty());
    d.Advance(3);
    EXPECT_EQ(cc->CurrentGold(), before + 250);  // once
    EXPECT_EQ(blast->AmountInFlight(CurrencyType::Gold), 0);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0].first, "CoinCollect");
    for (int i = 0; i < 10; ++i) CurrencyBlast::AddGold(ctx(), 3);  // from the default origin
    d.Advance(3);
    // Ten rewards of 3 on top of the 250 make 280.
    EXPECT_EQ(cc->CurrentGold(), before + 280);  // small coins, no rounding creeping in
}

TEST_F(Blasts, TheCounterRollsUpAsThePiecesLand) {
    Node* bar = ctx().GetScene().CreateNode("Counters");
    cc->currencyIndicator = bar->AddChild("GoldAmount")->AddComponent<Text>();
    cc->diamondIndicator = bar->AddChild("GemAmount")->AddComponent<Text>();
    // The texts are attached after the balance was loaded, so they must be filled in once before
    // they can be compared.
    cc->RefreshCounters();
    const double gold0 = cc->CurrentGold(), gems0 = cc->CurrentDiamonds();
    blast->Burst({540, 1300}, gold, 5, 500, EffectSpace::Screen, CurrencyType::Gold);
    CurrencyBlast::AddGems(ctx(), 4, {540, 1300});
    EXPECT_EQ(cc->CurrentGold(), gold0 + 500);
    // The balance has already moved, but the text must still show the old amount until the first
    // coin lands.
    EXPECT_EQ(cc->currencyIndicator->text, CurrencyController::FormatToString(gold0));
    EXPECT_EQ(cc->diamondIndicator->text, CurrencyController::CurrencyToString(gems0));
    // Each landing moves the counter by its share, never past the balance.
    std::vector<std::string> shown{cc->currencyIndicator->text};
    // Steps frame by frame and keeps each new text, so a skipped or doubled step of the counter
    // would show up in the list.
    while (blast->FlightCount() > 0) {
        d.Step(1);
        EXPECT_LE(cc->DisplayedCurrency(CurrencyType::Gold), cc->CurrentGold());
        if (cc->currencyIndicator->text != shown.back()) shown.push_back(cc->currencyIndicator->text);
    }
    std::vector<std::string> expected;
    for (int landed = 0; landed <= 5; ++landed)
        expected.push_back(CurrencyController::FormatToString(gold0 + 100 * landed));
    // Five coins of 100 give six texts, from the old balance up to 500 more. Two coins landing in
    // one frame would leave one out.
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(cc->DisplayedCurrency(CurrencyType::Gold), cc->CurrentGold());
    EXPECT_EQ(cc->diamondIndicator->text, CurrencyController::CurrencyToString(gems0 + 4));
    // A spend of coins still in the air shows no debt; the counter comes back up to the balance.
    CurrencyBlast::AddGold(ctx(), 1000, {540, 1300});
    // Spends everything while 1000 is still in the air. The balance is 0, and taking off the part
    // in flight would show -1000, so the text has to stop at 0.
    cc->AddCurrency(-cc->CurrentGold(), CurrencyType::Gold);
    EXPECT_EQ(cc->currencyIndicator->text, "0");
    d.Advance(3);
    EXPECT_EQ(cc->currencyIndicator->text, "0");
    EXPECT_EQ(cc->CurrentGold(), 0);
}

TEST_F(Blasts, ANothingRewardFliesButCreditsNothing) {
    CurrencyBlast::AddGold(ctx(), 0, {300, 900});
    // The coins fly as for any other reward given at a point, but with nothing to carry they
    // report no landing.
    EXPECT_GE(blast->PiecesInFlight(CurrencyType::Gold), 4);
    d.Advance(3);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(blast->FlightCount(), 0u);
}

TEST_F(Blasts, PiecesSpringOutThenCurveIntoTheCounterWhichPops) {
    Vec2 from{540, 1300};
    blast->Burst(from, gold, 5, 5, EffectSpace::Screen, CurrencyType::Gold);
    // Landed pieces go back to the pool and are not destroyed, so these pointers can still be read
    // after the flight.
    std::vector<Node*> pieces;
    for (auto& ch : blast->GetNode().Children())
        if (ch->ActiveSelf() && ch->GetComponent<Image>()) pieces.push_back(ch.get());
    ASSERT_EQ(pieces.size(), 5u);
    d.Advance(0.6f);
    // Out in every direction: the pieces spread wide around the source.
    float spread = 0;
    for (Node* a : pieces)
        for (Node* b : pieces)
            spread = std::max(spread, Vec2::Distance(a->WorldPosition(), b->WorldPosition()));
    EXPECT_GT(spread, 60);
    EXPECT_NE(pieces[0]->rotation, 0);  // tumbling
    while (received.empty()) d.Step(1);
    // Two more frames after the first landing give the bounce time to show.
    d.Step(2);
    EXPECT_GT(gold->scale.x, 1.0f);  // the icon bounces as it takes the coin
    d.Advance(2);
    ASSERT_EQ(received.size(), 5u);
    // The icon must come back to its own size, or repeated landings would leave it larger.
    EXPECT_NEAR(gold->scale.x, 1.0f, 1e-4);
    // Each piece's last place in flight was right by the counter.
    for (Node* p : pieces)
        EXPECT_LT(Vec2::Distance(p->WorldPosition(), gold->WorldPosition()), 90) << p->name;
}

TEST_F(Blasts, PoolsReuseLandedPiecesAndNeverGrowPastTheirSize) {
    // Ten bursts at once: the pool grows only while it has nothing free.
    for (int i = 0; i < 10; ++i)
        blast->Burst({540, 1300}, gold, 3, 3, EffectSpace::Screen, CurrencyType::Gold);
    EXPECT_EQ(blast->CreatedPieces(CurrencyType::Gold), 30);
    EXPECT_EQ(blast->IdlePieces(CurrencyType::Gold), 0);
    d.Advance(3);
    EXPECT_EQ(blast->IdlePieces(CurrencyType::Gold), 30);
    // Ten more, one after another: every piece is one that flew before.
    for (int i = 0; i < 10; ++i) {
        // Even if none had landed in between, ten bursts of 3 need just the 30 pieces that exist,
        // so the pool has no reason to grow.
        blast->Burst({540, 1300}, gold, 3, 3, EffectSpace::Screen, CurrencyType::Gold);
        d.Advance(0.3f);
    }
    EXPECT_EQ(blast->CreatedPieces(CurrencyType::Gold), 30);
    d.Advance(3);
    // A flood beyond the pool's size: later bursts fly fewer pieces or none, but pay in full.
    received.clear();
    for (int i = 0; i < 20; ++i)
        blast->Burst({540, 1300}, gold, 5, 10, EffectSpace::Screen, CurrencyType::Gold);
    // The twenty bursts ask for 100 pieces, more than the pool may hold, so it stops at its limit
    // with all of them flying. The amounts still come to 20 times 10.
    EXPECT_EQ(blast->CreatedPieces(CurrencyType::Gold), blast->maxPiecesPerPool);
    EXPECT_EQ(blast->PiecesInFlight(CurrencyType::Gold), blast->maxPiecesPerPool);
    d.Advance(3);
    EXPECT_EQ(Sum(CurrencyType::Gold), 200);
    EXPECT_EQ(blast->CreatedPieces(CurrencyType::Gold), blast->maxPiecesPerPool);
    // Gems keep a pool of their own.
    EXPECT_EQ(blast->CreatedPieces(CurrencyType::Diamonds), 0);
}

TEST_F(Blasts, LandingAllShowsWhatIsInFlightAndCreditsNothingMore) {
    CurrencyBlast::AddGold(ctx(), 90, {500, 1000});
    CurrencyBlast::AddGems(ctx(), 4, {500, 1000});
    CurrencyBlast::AddGems(ctx(), 0.5, {500, 1000});  // no pieces, still shown when it lands
    d.Advance(1);
    // Read after the rewards were credited, so the checks below show that landing adds nothing to
    // the balance.
    const double gold0 = cc->CurrentGold(), gems0 = cc->CurrentDiamonds();
    blast->LandAll();
    EXPECT_EQ(cc->CurrentGold(), gold0);
    EXPECT_EQ(cc->CurrentDiamonds(), gems0);
    EXPECT_EQ(Sum(CurrencyType::Gold), 90);
    EXPECT_EQ(Sum(CurrencyType::Diamonds), 4.5);
    EXPECT_EQ(blast->FlightCount(), 0u);
    EXPECT_EQ(ActivePieces(), 0);
    EXPECT_EQ(blast->IdlePieces(CurrencyType::Gold), blast->CreatedPieces(CurrencyType::Gold));
    // Waits past the time at which the pieces would have landed by themselves, to catch a second
    // report.
    d.Advance(3);
    EXPECT_EQ(Sum(CurrencyType::Gold), 90);
    EXPECT_EQ(cc->CurrentGold(), gold0);
}

TEST_F(Blasts, LandingAllHalfWayShowsOnlyThePiecesStillFlying) {
    blast->Burst({540, 1300}, gems, 5, 10, EffectSpace::Screen, CurrencyType::Diamonds);
    while (received.size() < 2) d.Step(1);
    // Each piece carries 2 of the 10 gems. Those already landed are not reported again, so the
    // total stays 10.
    blast->LandAll();
    EXPECT_EQ(Sum(CurrencyType::Diamonds), 10);
    d.Advance(2);
    EXPECT_EQ(Sum(CurrencyType::Diamonds), 10);
}

TEST_F(Blasts, QuittingMidFlightOwesNothing) {
    const double before = cc->CurrentGold();
    CurrencyBlast::AddGold(ctx(), 40, {500, 1000});
    d.Step(3);
    sounds.clear();
    ctx().onQuit.Raise();
    // The 40 were in the balance from the start, so quitting has nothing left to pay and plays no
    // landing sound.
    EXPECT_EQ(cc->CurrentGold(), before + 40);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Blasts, HidingTheBlastLandsItsPiecesAtOnce) {
    CurrencyBlast::AddGems(ctx(), 3, {500, 1000});
    d.Step(3);
    layer->SetActive(false);
    EXPECT_EQ(Sum(CurrencyType::Diamonds), 3);
    // Switched off, rewards land at once instead of waiting for flights that cannot move.
    const double gold0 = cc->CurrentGold();
    CurrencyBlast::AddGold(ctx(), 8, {500, 1000});
    // Holds without advancing the clock: the amount is reported inside the call itself.
    EXPECT_EQ(Sum(CurrencyType::Gold), 8);
    EXPECT_EQ(cc->CurrentGold(), gold0 + 8);
    // Switching the layer back on must not bring landed pieces back into view.
    layer->SetActive(true);
    EXPECT_EQ(ActivePieces(), 0);
}

TEST_F(Blasts, EndingTheSceneMidFlightPaysAndPlaysNothingMore) {
    int changes = 0;
    auto t = CurrencyController::OnCurrencyChange(ctx()).Subscribe([&](CurrencyType, double) { ++changes; });
    const double gold0 = cc->CurrentGold(), gems0 = cc->CurrentDiamonds();
    CurrencyBlast::AddGold(ctx(), 5, {500, 1000});
    CurrencyBlast::AddGems(ctx(), 2, {500, 1000});
    d.Step(3);
    EXPECT_EQ(cc->CurrentGold(), gold0 + 5);
    EXPECT_EQ(cc->CurrentDiamonds(), gems0 + 2);
    received.clear();
    sounds.clear();
    // The records are emptied after the rewards, so whatever they hold later was caused by
    // clearing the scene.
    changes = 0;
    ctx().GetScene().Clear();
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(changes, 0);
    // Clearing the scene must also withdraw the shared pointer, or later rewards would reach a
    // destroyed blast.
    EXPECT_EQ(CurrencyBlast::Instance(ctx()), nullptr);
    // This handler refers to a local variable, so it has to go before the test returns.
    CurrencyController::OnCurrencyChange(ctx()).Unsubscribe(t);
}

TEST_F(Blasts, ADestroyedBlastOwesNothingAndLaterRewardsAreCreditedAtOnce) {
    CurrencyBlast::AddGold(ctx(), 17, {500, 1000});
    d.Step(3);
    const double before = cc->CurrentGold();
    received.clear();
    ctx().GetScene().DestroyImmediate(&blast->GetNode());
    // The 17 were credited when the coins set off, so losing the blast loses no money.
    EXPECT_EQ(cc->CurrentGold(), before);
    EXPECT_TRUE(received.empty());
    CurrencyBlast::AddGold(ctx(), 2);  // no blast any more: straight to the balance
    EXPECT_EQ(cc->CurrentGold(), before + 2);
}

TEST_F(Blasts, ARewardTheBalanceCannotHoldFliesButShowsNothing) {
    // With the balance at the largest double, adding as much again would overflow to infinity. The
    // reward is not credited, and its coins fly with an amount of 0, so no landing is reported.
    cc->totalGold = std::numeric_limits<double>::max();
    CurrencyBlast::AddGold(ctx(), std::numeric_limits<double>::max(), {500, 1000});
    EXPECT_EQ(cc->CurrentGold(), std::numeric_limits<double>::max());
    EXPECT_GE(blast->PiecesInFlight(CurrencyType::Gold), 4);
    EXPECT_EQ(blast->AmountInFlight(CurrencyType::Gold), 0);
    d.Advance(3);
    EXPECT_TRUE(received.empty());
}

TEST_F(Blasts, QuickBurstPaysOneGoldAPiece) {
    CurrencyBlast::QuickBurst(ctx());
    int n = blast->PiecesInFlight(CurrencyType::Gold);
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 7);
    d.Advance(3);
    // The number of pieces may vary from 5 to 7, and the sum follows it, as each coin is worth 1.
    EXPECT_EQ(Sum(CurrencyType::Gold), n);
}

TEST_F(Blasts, PieceCountsOfTheGoldOperations) {
    // The lows start above and the highs below any expected count, so the first draw replaces
    // them.
    int fromDefaultLow = 9, fromDefaultHigh = 0, fromPointLow = 9, fromPointHigh = 0;
    for (int i = 0; i < 40; ++i) {
        CurrencyBlast::AddGold(ctx(), 1);
        int n = blast->PiecesInFlight(CurrencyType::Gold);
        fromDefaultLow = std::min(fromDefaultLow, n);
        fromDefaultHigh = std::max(fromDefaultHigh, n);
        // Clears the air, so that the next count covers its own burst alone.
        blast->LandAll();
        CurrencyBlast::AddGold(ctx(), 1, {100, 100});
        n = blast->PiecesInFlight(CurrencyType::Gold);
        fromPointLow = std::min(fromPointLow, n);
        fromPointHigh = std::max(fromPointHigh, n);
        blast->LandAll();
    }
    // Both ends of a range must turn up in the 40 rounds, so a range that is too narrow fails as
    // well as one too wide: 3 to 5 pieces without a point, 4 to 5 from a given one.
    EXPECT_EQ(fromDefaultLow, 3);
    EXPECT_EQ(fromDefaultHigh, 5);
    EXPECT_EQ(fromPointLow, 4);
    EXPECT_EQ(fromPointHigh, 5);
}

TEST_F(Blasts, ACoinBurstIsDrawnArcingToTheCounter) {
    CurrencyBlast::AddGold(ctx(), 500, {540, 1250});
    CurrencyBlast::AddGems(ctx(), 5, {760, 1500});
    d.Advance(0.45f);
    Shot("coins_springing_out");
    d.Advance(0.85f);
    std::string path = Shot("coins_arcing_in");
    SDL_Surface* s = IMG_Load(path.c_str());
    // Stops the test when the picture cannot be read, as the code below uses the surface.
    ASSERT_NE(s, nullptr);
    // In this format the bytes of a pixel are red, green, blue, alpha in memory on every platform,
    // so px[0] is red and px[2] blue.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    // Each flying coin shows gold at its centre.
    for (auto& ch : blast->GetNode().Children()) {
        // Passes over gems and idle coins, which show no gold in the picture.
        if (!ch->ActiveSelf() || ch->name != "Coin") continue;
        Vec2 p = ch->WorldPosition();
        // The picture is half the size of the canvas, so a coin at 540, 1250 is looked up at pixel
        // 270, 625.
        int x = static_cast<int>(p.x / 2), y = static_cast<int>(p.y / 2);
        if (x < 0 || y < 0 || x >= rgba->w || y >= rgba->h) continue;
        // The pitch is the length of a row in bytes and may exceed four times the width, so rows
        // are stepped by it.
        uint8_t* px = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        EXPECT_GT(px[0], 150) << p.x << "," << p.y;
        // Red well above blue tells gold from a merely bright pixel, such as white.
        EXPECT_GT(px[0], px[2] + 40) << p.x << "," << p.y;
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
}

}  // namespace
}  // namespace lk
