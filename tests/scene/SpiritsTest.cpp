// Forest spirits in the real game scene: the card draw, the effects their slots send to the
// game's receivers, gem upgrades, the badge, and what a save keeps.
#include "BoardFixture.h"
#include "RestartFixture.h"
#include "Shots.h"
#include "app/Runner.h"
#include "engine/scene/Node.h"
#include "game/combat/CombatManager.h"
#include "game/combat/EnemyManager.h"
#include "game/economy/CurrencyController.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/SpiritAvatar.h"
#include "game/spirits/SpiritHomeAvatar.h"
#include "persistence/SaveManager.h"
#include "presentation/DynamicValueManager.h"

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace lk {
namespace {

namespace fs = std::filesystem;

// What each receiver a spirit may drive holds now, as the game reads it.
struct Receivers {
    // These two are doubles in the game and the rest are floats, which is why the restart test
    // compares them with different precision.
    double spiritMult, spiritSpeed;
    float damage, attackSpeed, critical, resistance, reap, hunterDamage;
};
// Copies the present values, so a snapshot taken earlier can be compared with a later one. The
// list is filled by position and must keep the order of the struct's fields: two swapped entries
// of the same type would still compile.
Receivers Read(GameContext& ctx) {
    auto* gm = GameManager::Instance(ctx);
    auto* cm = CombatManager::Instance(ctx);
    auto* em = EnemyManager::Instance(ctx);
    return {gm->spiritMult,  gm->spiritSpawnMult, cm->damageMult, cm->attackSpeedMult,
            cm->criticalHit, cm->resistance,      cm->reapMult,   em->damageMult};
}

// The receiver's field for a binding name, and the value a percentage p becomes in it.
struct Receiver {
    // Picks this receiver's value out of a snapshot; its partner below turns the percentage a
    // spirit sends into the value expected there.
    std::function<double(const Receivers&)> field;
    std::function<double(double)> stored;
};
const std::map<std::string, Receiver>& ReceiverTable() {
    static const std::map<std::string, Receiver> table = {
        {"GameManager.SetSpiritMult",
         {[](const Receivers& r) { return r.spiritMult; }, [](double p) { return 1 + p / 100; }}},
        {"GameManager.SetSpiritSpeed",
         {[](const Receivers& r) { return r.spiritSpeed; }, [](double p) { return 1 + p / 100; }}},
        {"CombatManager.SetDamageMult",
         {[](const Receivers& r) { return r.damage; }, [](double p) { return 1 + p / 100; }}},
        {"CombatManager.SetAttackSpeedMult",
         {[](const Receivers& r) { return r.attackSpeed; }, [](double p) { return 1 + p / 100; }}},
        {"CombatManager.SetCriticalHit",
         {[](const Receivers& r) { return r.critical; }, [](double p) { return 0.1 + p / 100; }}},
        {"CombatManager.SetResistance",
         {[](const Receivers& r) { return r.resistance; }, [](double p) { return p / 100; }}},
        {"CombatManager.SetReapMult",
         {[](const Receivers& r) { return r.reap; }, [](double p) { return p / 100; }}},
        {"EnemyManager.SetDamageMult",
         {[](const Receivers& r) { return r.hunterDamage; }, [](double p) { return 1 + p / 100; }}},
    };
    return table;
}

class Spirits : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        sm = ForestSpiritManager::Instance(d.Ctx());
        ASSERT_NE(sm, nullptr);
        ASSERT_GE(sm->TotalSpirits(), 12);
    }
    int IndexOf(const std::string& receiver) const {
        for (int i = 0; i < sm->TotalSpirits(); ++i)
            if (sm->GetSpirit(i)->receiver == receiver) return i;
        return -1;
    }
    Node* Badge() const { return sm->notificationIcon; }
    ForestSpiritManager* sm = nullptr;
};

TEST_F(Spirits, AFreshGameHasNoSpiritAndSendsNoEffect) {
    for (int i = 0; i < sm->TotalSpirits(); ++i) {
        // Level -1 means not collected; 0 is already the first level of an owned spirit.
        EXPECT_EQ(sm->GetSpirit(i)->currentLevel, -1);
        EXPECT_EQ(sm->GetState(i), SpiritState::Locked);
    }
    EXPECT_EQ(sm->slots, (std::vector<int>{-1, -1, -1}));
    ASSERT_NE(Badge(), nullptr);
    EXPECT_FALSE(Badge()->ActiveSelf());
    // Receivers keep their own values: set them all to marks a spirit would never send, and start
    // a new game of spirits over them.
    auto* gm = GameManager::Instance(d.Ctx());
    auto* cm = CombatManager::Instance(d.Ctx());
    auto* em = EnemyManager::Instance(d.Ctx());
    gm->spiritMult = gm->spiritSpawnMult = 7;
    cm->damageMult = cm->attackSpeedMult = cm->criticalHit = cm->resistance = cm->reapMult = em->damageMult =
        7;
    sm->LoadDefault();
    // Two frames are run so that an effect sent late, after the load itself, would also overwrite
    // a 7 and be caught.
    d.Step(2);
    const Receivers r = Read(d.Ctx());
    // The floats are converted by hand because the braced list needs a single element type. A 7 is
    // exact in both types, so plain equality is enough.
    for (double v : {r.spiritMult, r.spiritSpeed, double(r.damage), double(r.attackSpeed), double(r.critical),
                     double(r.resistance), double(r.reap), double(r.hunterDamage)})
        EXPECT_EQ(v, 7);
}

TEST_F(Spirits, TheContentDrivesEveryReceiverAndSlotsSendTheLevelsMagnitude) {
    std::set<std::string> covered;
    for (int i = 0; i < sm->TotalSpirits(); ++i) {
        ForestSpirit& s = *sm->GetSpirit(i);
        SCOPED_TRACE(s.spiritName);
        auto it = ReceiverTable().find(s.receiver);
        ASSERT_NE(it, ReceiverTable().end()) << s.receiver << " is no receiver a spirit may drive";
        covered.insert(s.receiver);
        s.IncrementCards(1);
        // Half of the last level leaves a level above it for the upgrade below: with a last level
        // of 9 the spirit starts at 4 and goes to 5.
        s.currentLevel = s.MaxLevel() / 2;
        sm->Assign(1, i, true);
        EXPECT_TRUE(s.currentlyEquipped);
        EXPECT_EQ(sm->GetState(i), SpiritState::Equipped);
        // For a damage spirit with magnitude 30 at this level the receiver should read 1 + 30 /
        // 100 = 1.3. The small tolerance absorbs float rounding.
        EXPECT_NEAR(it->second.field(Read(d.Ctx())), it->second.stored(s.magnitudes[s.MaxLevel() / 2]), 1e-5);
        // A level-up of an equipped spirit takes effect at once.
        s.currentCards = s.GetCurrentRequirement();
        ASSERT_TRUE(sm->Upgrade(i));
        EXPECT_NEAR(it->second.field(Read(d.Ctx())), it->second.stored(s.magnitudes[s.MaxLevel() / 2 + 1]),
                    1e-5);
        // Freeing the slot also puts the receiver back to its default before the next spirit,
        // which may drive the same one, is tried.
        sm->Unassign(1);
        EXPECT_FALSE(s.currentlyEquipped);
        EXPECT_EQ(sm->GetState(i), SpiritState::Unequipped);
        EXPECT_NEAR(it->second.field(Read(d.Ctx())), it->second.stored(s.defaultMagnitude), 1e-5);
    }
    // Names outside the table have already failed above, so equal sizes mean that every receiver
    // has at least one spirit.
    EXPECT_EQ(covered.size(), ReceiverTable().size()) << "some receiver has no spirit to drive it";
}

TEST_F(Spirits, AssigningOverASpiritUnequipsItAndBadIndicesAreIgnored) {
    const int gold = IndexOf("GameManager.SetSpiritMult"), damage = IndexOf("CombatManager.SetDamageMult");
    ASSERT_GE(gold, 0);
    ASSERT_GE(damage, 0);
    sm->GetSpirit(gold)->IncrementCards(1);
    sm->GetSpirit(damage)->IncrementCards(1);
    sm->Assign(0, gold, false);
    // A newly collected spirit is at level 0, so its first magnitude is the one sent.
    EXPECT_NEAR(GameManager::Instance(d.Ctx())->spiritMult, 1 + sm->GetSpirit(gold)->magnitudes[0] / 100,
                1e-6);
    sm->Assign(0, damage, false);
    EXPECT_FALSE(sm->GetSpirit(gold)->currentlyEquipped);
    // The displaced spirit's default is sent as part of the replacement: its effect does not
    // linger, and the multiplier is back at the neutral 1.
    EXPECT_DOUBLE_EQ(GameManager::Instance(d.Ctx())->spiritMult, 1);
    EXPECT_EQ(sm->slots[0], damage);
    // Two slots out of range and a spirit index one past the end: each call must leave the slots
    // as they are.
    sm->Assign(3, gold, false);
    sm->Assign(-1, gold, false);
    sm->Assign(1, sm->TotalSpirits(), false);
    EXPECT_EQ(sm->slots, (std::vector<int>{damage, -1, -1}));
    // A spirit index of -1 on a valid slot is not an error like those above: it empties the slot
    // and resets the effect.
    sm->Assign(0, -1, false);
    EXPECT_EQ(sm->slots[0], -1);
    EXPECT_FLOAT_EQ(CombatManager::Instance(d.Ctx())->damageMult, 1);
    sm->Unassign(0);  // already empty: nothing happens
    EXPECT_EQ(sm->slots[0], -1);
}

TEST_F(Spirits, TheDrawWeighsTheSpiritsLeftToCollect) {
    // Nothing is collected yet, so every spirit is a candidate and the total is the plain sum of
    // the weights.
    const float total = sm->CandidateWeight();
    float sum = 0;
    for (int i = 0; i < sm->TotalSpirits(); ++i) sum += sm->GetSpirit(i)->probability;
    EXPECT_FLOAT_EQ(total, sum);
    // The roll walks along the weights in index order. Were the first weight 10, a roll of 0 would
    // fall in spirit 0, and 10.5 would pass it with 0.5 left and fall in spirit 1.
    EXPECT_EQ(sm->PickCandidate(0), 0);
    EXPECT_EQ(sm->PickCandidate(sm->GetSpirit(0)->probability + 0.5f), 1);
    // Rounding that carries the remainder past the last weight takes the last candidate.
    EXPECT_EQ(sm->PickCandidate(total * 1.001f + 1), sm->TotalSpirits() - 1);

    // With every spirit but one holding all it can use, every card goes to that one.
    const int only = 5;
    // Being at the last level is enough to take a spirit out of the draw, even with no cards held.
    for (int i = 0; i < sm->TotalSpirits(); ++i)
        if (i != only) sm->GetSpirit(i)->currentLevel = sm->GetSpirit(i)->MaxLevel();
    for (int n = 0; n < 50; ++n) EXPECT_EQ(sm->UnlockSpirit(), sm->GetSpirit(only));
    // Drawing never levels a spirit up: the first draw unlocks it at level 0 and counts as a card,
    // and all 50 cards pile up unspent.
    EXPECT_EQ(sm->GetSpirit(only)->currentCards, 50);
    EXPECT_EQ(sm->GetSpirit(only)->currentLevel, 0);
}

TEST_F(Spirits, WhenNothingIsLeftToCollectTheDrawIsUniformOverAll) {
    for (int i = 0; i < sm->TotalSpirits(); ++i)
        sm->GetSpirit(i)->currentLevel = sm->GetSpirit(i)->MaxLevel();
    EXPECT_FLOAT_EQ(sm->CandidateWeight(), 0);
    std::map<int, int> drawn;
    // An average of 300 draws for each spirit. The spread of such a count is about the square root
    // of 300, some 17, so the bounds of 200 and 400 lie more than five spreads away and chance
    // will hardly reach them.
    const int draws = 300 * sm->TotalSpirits();
    // The index comes from pointer subtraction, which relies on the manager keeping its spirits
    // side by side in index order.
    for (int n = 0; n < draws; ++n) ++drawn[static_cast<int>(sm->UnlockSpirit() - sm->GetSpirit(0))];
    ASSERT_EQ(static_cast<int>(drawn.size()), sm->TotalSpirits()) << "legendaries and commons alike";
    for (auto& [i, n] : drawn) {
        EXPECT_GT(n, 200) << i;
        EXPECT_LT(n, 400) << i;
        EXPECT_EQ(sm->GetSpirit(i)->currentCards, n) << "a maxed spirit's cards keep counting";
    }
}

TEST_F(Spirits, GemUpgradePaysForTheMissingCardsAndUsesUpTheHeld) {
    auto* cc = CurrencyController::Instance(d.Ctx());
    ForestSpirit& s = *sm->GetSpirit(0);
    s.IncrementCards(3);  // level 0, 3 of 4
    const double cost = s.GetGemCost();
    ASSERT_GT(cost, 0);
    // Written straight into the field to set an exact balance, one gem too few for the one missing
    // card.
    cc->totalDiamonds = cost - 1;
    EXPECT_FALSE(sm->GemUpgrade(0));
    // A refused purchase must change nothing: level, cards and gems are all checked.
    EXPECT_EQ(s.currentLevel, 0);
    EXPECT_EQ(s.currentCards, 3);
    EXPECT_DOUBLE_EQ(cc->GetCurrency(CurrencyType::Diamonds), cost - 1);
    cc->totalDiamonds = cost + 5;
    int changes = 0;
    // The handler captures a local by reference, so it is unsubscribed right after the upgrade
    // instead of outliving the count. One purchase must announce exactly one change, although it
    // alters both level and cards.
    auto token = ForestSpirit::OnAnySpiritChange(d.Ctx()).Subscribe([&] { ++changes; });
    ASSERT_TRUE(sm->GemUpgrade(0));
    ForestSpirit::OnAnySpiritChange(d.Ctx()).Unsubscribe(token);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(s.currentLevel, 1);
    // The three cards held go into the upgrade together with the one bought; none carry over to
    // the next level.
    EXPECT_EQ(s.currentCards, 0);
    EXPECT_DOUBLE_EQ(cc->GetCurrency(CurrencyType::Diamonds), 5);
    // At the last level the purchase is refused whatever the balance, and the gems stay untouched.
    s.currentLevel = s.MaxLevel();
    cc->totalDiamonds = 1e9;
    EXPECT_FALSE(sm->GemUpgrade(0));
    EXPECT_DOUBLE_EQ(cc->GetCurrency(CurrencyType::Diamonds), 1e9);
}

TEST_F(Spirits, TheBadgeShowsNewAndReadySpirits) {
    ForestSpirit* s = sm->UnlockSpirit();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isNew);
    EXPECT_TRUE(Badge()->ActiveSelf());
    // Removes one of the badge's two reasons, so what it shows next depends on whether a spirit is
    // ready to upgrade.
    sm->ClearAllNewNotifications();
    EXPECT_FALSE(s->isNew);
    EXPECT_FALSE(Badge()->ActiveSelf()) << "1 of 4 cards is not ready";
    // The drawn card and these three make 4 of 4, so the badge returns for readiness alone. The
    // upgrade spends them and it goes out again.
    s->IncrementCards(3);
    EXPECT_TRUE(Badge()->ActiveSelf());
    ASSERT_TRUE(s->Upgrade());
    EXPECT_FALSE(Badge()->ActiveSelf());
}

TEST_F(Spirits, AnEquippedFigureFloatsToItsPlaceOnTheMainViewAndLeavesWhenUnequipped) {
    ForestSpirit& s = *sm->GetSpirit(8);
    s.IncrementCards(1);
    SpiritAvatar* a = sm->GetAvatar(8);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->GetNode().ActiveSelf()) << "a spirit in no slot has no figure on the main view";
    sm->Assign(2, 8, true);
    EXPECT_EQ(a->currentState, SpiritState::Active);
    // Long enough for the figure to reach its place, so that the distance to the slot's anchor can
    // be checked.
    d.Advance(3);
    EXPECT_TRUE(a->GetNode().ActiveInHierarchy());
    EXPECT_LT(Vec2::Distance(a->GetNode().WorldPosition(), sm->slotAnchors[2]->GetNode().WorldPosition()),
              1.0f);
    // Taken out of its slot it shrinks away; put into another, it floats over there.
    sm->Unassign(2);
    EXPECT_EQ(a->currentState, SpiritState::Unequipped);
    d.Advance(0.5f);
    EXPECT_FALSE(a->GetNode().ActiveSelf()) << "it shrinks away rather than cross the board";
    sm->Assign(0, 8, false);
    d.Advance(3);
    EXPECT_TRUE(a->GetNode().ActiveSelf());
    EXPECT_LT(Vec2::Distance(a->GetNode().WorldPosition(), sm->slotAnchors[0]->GetNode().WorldPosition()),
              1.0f);
    // The figure shrank when it was taken out, so its full scale has to be restored on the way
    // back in.
    EXPECT_FLOAT_EQ(a->GetNode().scale.x, sm->avatarScale);
    // Put into the slot it already holds, it stays.
    sm->Assign(0, 8, false);
    // The same wait that let the figure shrink away earlier, so a repeat treated as a removal
    // would show here.
    d.Advance(0.5f);
    EXPECT_TRUE(a->GetNode().ActiveSelf());
}

// A spirit that follows a flag flies to the marker of that name while the flag is up, and back
// to its place when it drops; on the spirit screen it stays on its slot whatever the flag says.
TEST_F(Spirits, AHomeFigureGoesWhereItsFlagSaysAndComesBack) {
    int index = -1;
    for (int i = 0; i < sm->TotalSpirits(); ++i)
        if (sm->GetSpirit(i)->homeFlag == "reviving") index = i;
    ASSERT_GE(index, 0) << "the shipped spirits have one that helps with the revival";
    ASSERT_NE(DynamicTrackingTarget::GetTargetWithID(d.Ctx(), "reviving"), nullptr) << "and its marker";
    // A spirit that follows a flag must have been given the home kind of figure; with the plain
    // kind the cast yields null.
    auto* a = dynamic_cast<SpiritHomeAvatar*>(sm->GetAvatar(index));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->activeID, "reviving");
    // The game moves the revival's flag and marker itself; a flag of the test's own shows the
    // figure's rule alone.
    a->activeID = "spiritTest";
    a->activePlate = nullptr;
    Node* markerNode = d.Ctx().GetScene().CreateNode("TestMarker");
    auto* marker = markerNode->AddComponent<DynamicTrackingTarget>();
    // The marker is found by this id, which has to match both the figure's activeID and the flag
    // set below.
    marker->id = "spiritTest";
    marker->SetPosition({300, 700, 0});
    sm->GetSpirit(index)->IncrementCards(1);
    sm->Assign(1, index, false);
    // Within one unit counts as arrived. The figure's position is read afresh at each call, so the
    // check can be repeated after every move.
    auto near = [&](DynamicTrackingTarget* t) {
        return Vec2::Distance(a->GetNode().WorldPosition(), t->GetNode().WorldPosition()) < 1.0f;
    };
    d.Advance(3);
    EXPECT_TRUE(near(sm->slotAnchors[1]));
    int interrupts = 0;
    // Counts the times the figure is called away: raising its flag does so once, and a change to
    // another flag must leave the count alone.
    a->interruptAction = [&] { ++interrupts; };
    DynamicValueManager::Set(d.Ctx(), "spiritTest", true);
    d.Advance(3);
    EXPECT_TRUE(near(marker));
    EXPECT_EQ(interrupts, 1);
    DynamicValueManager::Set(d.Ctx(), "spiritOther", true);  // not its flag
    EXPECT_EQ(interrupts, 1);
    DynamicValueManager::Set(d.Ctx(), "spiritTest", false);
    d.Advance(3);
    EXPECT_TRUE(near(sm->slotAnchors[1]));
    // Equipped while the flag is already up, it goes straight to work.
    DynamicValueManager::Set(d.Ctx(), "spiritTest", true);
    // The flag stays up through the change of slot, so no new change arrives to send the figure
    // off; equipping has to look at the present value.
    sm->Unassign(1);
    sm->Assign(0, index, false);
    d.Advance(3);
    EXPECT_TRUE(near(marker));
    // A figure that is not active on the main view ignores the flag.
    a->SetState(SpiritState::Equipped);
    // Lowered and raised again, so the figure really meets a change of its flag and is seen to
    // keep its slot as the target.
    DynamicValueManager::Set(d.Ctx(), "spiritTest", false);
    DynamicValueManager::Set(d.Ctx(), "spiritTest", true);
    EXPECT_EQ(a->currentTarget, a->equippedAnchor);
}

// Three equipped spirits hover in the sky of the fight on the main view, drawn over it.
TEST_F(Spirits, EquippedSpiritsShowOverTheFight) {
    // Taken before any spirit is assigned, as the background the later picture is compared with.
    const std::string bare = SceneShot(d.Ctx(), "spirits_none");
    const int picks[] = {13, 8, 4};
    for (int s = 0; s < 3; ++s) {
        sm->GetSpirit(picks[s])->IncrementCards(1);
        sm->Assign(s, picks[s], true);
    }
    d.Advance(3);
    const std::string shot = SceneShot(d.Ctx(), "spirits_equipped");
    SDL_Surface* before = IMG_Load(bare.c_str());
    SDL_Surface* after = IMG_Load(shot.c_str());
    // Both pictures must have loaded before ShotPixel reads their pixels. The surfaces belong to
    // this test and are freed at its end.
    ASSERT_TRUE(before && after);
    for (int s = 0; s < 3; ++s) {
        const Vec2 at = sm->slotAnchors[static_cast<size_t>(s)]->GetNode().WorldPosition();
        // The shots are half the canvas size, so an anchor at (540, 400) is read at pixel (270,
        // 200) in both.
        const SDL_Color a = ShotPixel(before, at), b = ShotPixel(after, at);
        // Adds up the change in the three colour channels. Going from (100, 120, 90) to (130, 140,
        // 80) gives 30 + 20 + 10 = 60, which is not yet enough.
        EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 60) << "slot " << s;
    }
    SDL_FreeSurface(before);
    SDL_FreeSurface(after);
}

TEST_F(Spirits, AFigureFliesOutOfAChestAndLands) {
    ForestSpirit* s = sm->UnlockSpirit();
    Node* holder = d.Ctx().GetScene().CreateNode("ChestHolder");
    SpiritAvatar* fig = SpiritAvatar::Create(d.Ctx(), holder, *s, 0.8f);
    int landed = 0;
    // Flies from the first point to the second and calls back on landing.
    fig->ChestOpen({540, 1400}, {540, 800}, [&] { ++landed; });
    EXPECT_EQ(fig->currentState, SpiritState::Chest);
    // Still in flight: the figure has left its start and the callback has not run. Half a second
    // more brings it down.
    d.Advance(0.3f);
    EXPECT_EQ(landed, 0);
    EXPECT_GT(Vec2::Distance(fig->GetNode().WorldPosition(), {540, 1400}), 10.0f);
    d.Advance(0.5f);
    EXPECT_EQ(landed, 1);
    EXPECT_LT(Vec2::Distance(fig->GetNode().WorldPosition(), {540, 800}), 0.01f);
    // Another second shows that the callback does not fire again and that no idle movement carries
    // the figure off.
    d.Advance(1);
    EXPECT_EQ(landed, 1);
    EXPECT_LT(Vec2::Distance(fig->GetNode().WorldPosition(), {540, 800}), 0.01f)
        << "it stays where it landed";
}

TEST_F(Spirits, ASummaryCountsCollectedLevelsAndSlots) {
    sm->GetSpirit(0)->IncrementCards(1);
    sm->GetSpirit(3)->IncrementCards(1);
    sm->GetSpirit(3)->currentLevel = 2;
    sm->Assign(1, 3, false);
    nlohmann::json j;
    // Every contributor writes into the same object, as for a real summary, and the spirits'
    // figures are then picked out of it.
    for (auto& add : d.Ctx().Statics<SummaryFigures>().contributors) add(j);
    EXPECT_EQ(j["spiritsUnlocked"], 2);
    // Levels are counted from 1 here: the spirit at level 0 adds 1 and the one at level 2 adds 3,
    // while locked spirits add nothing.
    EXPECT_EQ(j["spiritLevels"], 1 + 3);
    EXPECT_EQ(j["spiritsEquipped"], 1);
}

// A save file a player may have edited: a locked spirit and one spirit twice in the slots, levels
// past the table and cards below zero all load as the nearest sound state, with a warning each.
TEST_F(Spirits, ALoadTakesOnlyCollectedSpiritsOnceAndClampsLevels) {
    SaveDictionary data;
    data["spirit0_lvl"] = int32_t{1};
    data["spirit0_cards"] = int32_t{5};
    data["spirit1_lvl"] = int32_t{99};
    data["spirit1_cards"] = int32_t{-4};
    data["spirit2_lvl"] = int32_t{-1};
    data["spirit_slot0"] = int32_t{0};
    data["spirit_slot1"] = int32_t{0};  // already in slot 0
    data["spirit_slot2"] = int32_t{2};  // not collected
    // Warnings are counted from here, so those logged while the scene started do not matter.
    const int warnings = d.Ctx().log.WarningCount();
    sm->Load(SaveDataWrapper(&data, &d.Ctx().log));
    EXPECT_EQ(sm->slots, (std::vector<int>{0, -1, -1}));
    EXPECT_EQ(sm->GetSpirit(1)->currentLevel, sm->GetSpirit(1)->MaxLevel());
    EXPECT_EQ(sm->GetSpirit(1)->currentCards, 0);
    EXPECT_EQ(sm->GetSpirit(0)->currentCards, 5);
    EXPECT_FALSE(sm->GetSpirit(2)->currentlyEquipped);
    // One each for level 99, the -4 cards, the repeated spirit in slot 1 and the uncollected one
    // in slot 2.
    EXPECT_GE(d.Ctx().log.WarningCount() - warnings, 4);
    // Loading sends the effect as well: spirit 0 was saved at level 1 and sits in slot 0, so its
    // second magnitude applies.
    EXPECT_NEAR(GameManager::Instance(d.Ctx())->spiritMult, 1 + sm->GetSpirit(0)->magnitudes[1] / 100, 1e-6);
    EXPECT_FALSE(Badge()->ActiveSelf()) << "nothing is new after a load";

    // A slot naming a spirit that no longer exists leaves the slot as it was.
    SaveDictionary gone = data;
    gone["spirit_slot0"] = int32_t{500};
    sm->Load(SaveDataWrapper(&gone, &d.Ctx().log));
    EXPECT_EQ(sm->slots[0], 0);

    // Loaded over slots that hold the same spirits the other way round, both stay equipped.
    sm->Assign(2, 1, false);
    ASSERT_EQ(sm->slots, (std::vector<int>{0, -1, 1}));
    SaveDictionary swapped = data;
    // Slots filled one after another pass through overlaps here: spirit 1 enters slot 0 while
    // still held by slot 2. Replacing it in slot 2 afterwards must not mark it unequipped, and
    // spirit 0, pushed out first, must end up equipped again.
    swapped["spirit_slot0"] = int32_t{1};
    swapped["spirit_slot1"] = int32_t{-1};
    swapped["spirit_slot2"] = int32_t{0};
    sm->Load(SaveDataWrapper(&swapped, &d.Ctx().log));
    EXPECT_EQ(sm->slots, (std::vector<int>{1, -1, 0}));
    EXPECT_TRUE(sm->GetSpirit(0)->currentlyEquipped);
    EXPECT_TRUE(sm->GetSpirit(1)->currentlyEquipped);
}

class SpiritSaves : public RestartFixture {};

TEST_F(SpiritSaves, EquippedSpiritsComeBackWithTheirEffects) {
    const DateTime now{2024, 5, 1, 12, 0, 0};
    // A fatal failure inside BootAt would end only that function; the macro makes it end the test
    // too, before d is used.
    ASSERT_NO_FATAL_FAILURE(BootAt(now, 5));
    auto* sm = ForestSpiritManager::Instance(d->Ctx());
    ASSERT_NE(sm, nullptr);
    d->Step(2);
    for (int n = 0; n < 40; ++n) sm->UnlockSpirit();
    std::vector<int> owned;
    for (int i = 0; i < sm->TotalSpirits(); ++i)
        if (sm->GetSpirit(i)->Unlocked()) owned.push_back(i);
    ASSERT_GE(owned.size(), 2u);
    // The upgrade may be refused for lack of cards. That does no harm, because the progress
    // compared later is recorded after it.
    sm->GetSpirit(owned[0])->Upgrade();
    sm->Assign(0, owned[0], true);
    // Slot 1 is left empty on purpose, so the save has to keep the gap instead of moving the
    // spirits together.
    sm->Assign(2, owned[1], true);
    std::vector<std::pair<int, int>> progress;
    for (int i = 0; i < sm->TotalSpirits(); ++i)
        progress.push_back({sm->GetSpirit(i)->currentLevel, sm->GetSpirit(i)->currentCards});
    const Receivers before = Read(d->Ctx());
    // Saved after the last change, so the recorded progress and receiver values describe what is
    // in the file.
    SaveManager::ForceSave(d->Ctx());

    ASSERT_NO_FATAL_FAILURE(BootAt(now, 6));
    // The manager is fetched again because the pointer held so far belongs to the game before the
    // restart.
    sm = ForestSpiritManager::Instance(d->Ctx());
    d->Step(2);
    EXPECT_EQ(sm->slots, (std::vector<int>{owned[0], -1, owned[1]}));
    for (int i = 0; i < sm->TotalSpirits(); ++i) {
        EXPECT_EQ(sm->GetSpirit(i)->currentLevel, progress[static_cast<size_t>(i)].first) << i;
        EXPECT_EQ(sm->GetSpirit(i)->currentCards, progress[static_cast<size_t>(i)].second) << i;
        // Being new is not carried over the restart: spirits already owned must not light the
        // badge again.
        EXPECT_FALSE(sm->GetSpirit(i)->isNew);
    }
    EXPECT_TRUE(sm->GetSpirit(owned[0])->currentlyEquipped);
    const Receivers after = Read(d->Ctx());
    EXPECT_DOUBLE_EQ(after.spiritMult, before.spiritMult);
    EXPECT_DOUBLE_EQ(after.spiritSpeed, before.spiritSpeed);
    EXPECT_FLOAT_EQ(after.damage, before.damage);
    EXPECT_FLOAT_EQ(after.attackSpeed, before.attackSpeed);
    EXPECT_FLOAT_EQ(after.critical, before.critical);
    EXPECT_FLOAT_EQ(after.resistance, before.resistance);
    EXPECT_FLOAT_EQ(after.reap, before.reap);
    EXPECT_FLOAT_EQ(after.hunterDamage, before.hunterDamage);
    EXPECT_EQ(sm->GetAvatar(owned[0])->currentState, SpiritState::Active);
}

// A damaged spirits file stops the boot with the file and the field.
TEST(SpiritContentBoot, ABadFileFailsTheBootNamingFileAndField) {
    struct Case {
        // Labels the trace and also names the temporary folder, so it must differ between cases
        // and be usable in a file name.
        const char* what;
        std::function<void(nlohmann::json&)> damage;
        // The start of the complaint, looked for anywhere in the error. Cases that stop at the
        // field's name leave the wording after it free.
        const char* message;
    };
    const Case cases[] = {
        {"receiver", [](nlohmann::json& j) { j["spirits"][2]["receiver"] = "GameManager.Nope"; },
         "spirits.json: spirits[2].receiver: no receiver named \"GameManager.Nope\""},
        {"tier", [](nlohmann::json& j) { j["spirits"][0]["tier"] = "Mythic"; },
         "spirits.json: spirits[0].tier"},
        {"magnitudes", [](nlohmann::json& j) { j["spirits"][1]["magnitudes"] = nlohmann::json::array(); },
         "spirits.json: spirits[1].magnitudes"},
        {"look", [](nlohmann::json& j) { j["spirits"][4]["look"] = "nobody"; },
         "spirits.json: spirits[4].look: no look named \"nobody\""},
        {"description", [](nlohmann::json& j) { j["spirits"][3]["shortDescription"] = "more"; },
         "spirits.json: spirits[3].shortDescription"},
        {"missing", [](nlohmann::json& j) { j["spirits"][0].erase("weight"); },
         "spirits.json: spirits[0].weight"},
        {"homeFlag", [](nlohmann::json& j) { j["spirits"][5]["homeFlag"] = ""; },
         "spirits.json: spirits[5].homeFlag"},
    };
    const fs::path src(LAIRKEEP_CONTENT_DIR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = fs::temp_directory_path() / ("lairkeep-spirits-" + std::string(c.what));
        // Clears what an interrupted run may have left, since a copy without an overwrite option
        // fails on files that already exist.
        fs::remove_all(dir);
        // The whole content is copied, so the one edited field is the only difference from a set
        // that boots.
        fs::copy(src, dir, fs::copy_options::recursive);
        nlohmann::json j;
        std::ifstream(src / "spirits.json") >> j;
        c.damage(j);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the boot reads it.
        std::ofstream(dir / "spirits.json") << j.dump();
        // A new driver for each case, so nothing from one failed boot reaches the next.
        TestDriver driver(3);
        std::string error;
        EXPECT_FALSE(BootGame(driver.Ctx(), dir.string(), GameSceneOptions{}, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace lk
