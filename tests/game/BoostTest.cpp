/*
 * Checks the life of a boost from the weighted draw to the end of its run. The first tests work on
 * hand-made templates and cover the draw, the description text and the clock text. The Boosts
 * fixture then loads the shipped content and follows an offer through its screen and activation,
 * with a CombatManager multiplier showing whether the boost is in force. Time moves only when the
 * test driver steps or advances, so a test can stop just before or just after a boost ends. The
 * remaining tests cover saving, loading and the refusal of faulty content.
 */
#include "engine/data/ContentReader.h"
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/combat/CombatManager.h"
#include "game/economy/BoostManager.h"
#include "game/economy/BoostScene.h"
#include "game/economy/StatTracker.h"
#include "presentation/Palette.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace lk {
namespace {

using nlohmann::json;

// A template with three strengths weighted 1, 1 and 2, as the draw tables below use.
BoostTemplate Weighted(BoostType type, float probability, std::vector<float> configWeights) {
    BoostTemplate t;
    t.boostType = type;
    t.probability = probability;
    // The magnitude is the index plus one, so a picked strength tells which entry it came from:
    // magnitude 3 is the third. An empty list gives a template without strengths.
    for (size_t i = 0; i < configWeights.size(); ++i)
        t.boostConfigs.push_back({configWeights[i], {static_cast<float>(i + 1), 60}});
    t.superchargeConfig = {5, 120};
    t.boostIcon = "bolt";
    t.boostAction = "CombatManager.SetTempDamage";
    t.standardFormat = "{0} {1}";
    return t;
}

// A bare manager on its own node, with the templates given and nothing on screen.
BoostManager* BareManager(TestDriver& d, std::vector<BoostTemplate> templates) {
    Node* n = d.Ctx().GetScene().CreateNode("BoostManager");
    // The node stays inactive until the templates are in place, so the component never becomes
    // active with an empty list.
    n->SetActive(false);
    auto* m = n->AddComponent<BoostManager>();
    m->boostTemplates = std::move(templates);
    n->SetActive(true);
    return m;
}

TEST(BoostDraw, TakesTheFirstEntryThatUsesUpTheRemainder) {
    struct Case {
        const char* name;
        std::vector<float> weights;
        float remainder;
        int type;     // index of the type drawn
        int config;   // index of the strength drawn
        bool failed;  // "Failed to choose boost tier" logged
    };
    // The draw walks the weights, taking each from the remainder until one covers what is left.
    // With 1, 1, 2 and a remainder of 1.5, the first leaves 0.5 and the second covers it, so index
    // 1 is drawn. A remainder equal to a weight stays with that entry, which is also why a
    // remainder of 0 takes the first entry even when its weight is 0.
    const Case cases[] = {
        {"nothing drawn: the first", {1, 1, 2}, 0, 0, 0, false},
        {"exactly the first weight", {1, 1, 2}, 1, 0, 0, false},
        {"into the second", {1, 1, 2}, 1.5f, 1, 1, false},
        {"just past the second", {1, 1, 2}, 2.01f, 2, 2, false},
        {"the whole total", {1, 1, 2}, 4, 2, 2, false},
        // Rounding can carry the draw past the total: the type falls back to the last entry,
        // the strength to the first, and that is logged.
        {"past the total", {1, 1, 2}, 4.5f, 2, 0, true},
        {"all weights zero", {0, 0, 0}, 0, 0, 0, false},
        {"a zero weight first", {0, 3}, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver and sink for each case keep an error logged by one from being found in the
        // next.
        TestDriver d;
        auto sink = std::make_shared<CapturingSink>();
        d.Ctx().log.AddSink(sink);
        std::vector<BoostTemplate> templates;
        // Here the weights serve as the probabilities of the types. The strengths stay empty
        // because only the type is picked from these templates.
        for (size_t i = 0; i < c.weights.size(); ++i)
            templates.push_back(Weighted(static_cast<BoostType>(i), c.weights[i], {}));
        BoostManager* m = BareManager(d, templates);
        EXPECT_EQ(static_cast<int>(m->PickType(c.remainder)), c.type);

        // The same weights and remainder now go through the choice of strength, which differs from
        // the choice of type only in its fallback past the total.
        BoostTemplate tiers = Weighted(BoostType::Damage, 1, c.weights);
        const MagnitudeTimePair& picked = tiers.PickConfig(c.remainder, d.Ctx().log);
        EXPECT_EQ(picked.magnitude, static_cast<float>(c.config + 1));
        EXPECT_EQ(sink->Contains("Failed to choose boost tier", LogLevel::Error), c.failed);
    }
}

TEST(BoostDraw, DrawsInProportionToTheWeights) {
    // Weights 1, 1 and 2: the third type about half the time, and of its strengths weighted
    // 1 and 3 the second about three quarters of the time.
    TestDriver d(5);
    BoostManager* m =
        BareManager(d, {Weighted(BoostType::Damage, 1, {1}), Weighted(BoostType::SpawnSpeed, 1, {1}),
                        Weighted(BoostType::Income, 2, {1, 3})});
    // The type's value is the index into counts, so the three types used here must have the values
    // 0 to 2.
    int counts[3] = {}, strong = 0;
    // With 4000 draws the standard deviation of a share of one half is about 0.008, so the
    // tolerance of 0.03 is nearly four of them. The strong share rests on only about 2000 Income
    // draws and gets 0.04.
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        Boost b = m->GetRandomBoost();
        EXPECT_FALSE(b.superCharged);
        ++counts[static_cast<int>(b.boostType)];
        // Magnitude 2 marks the second strength, the one weighted 3 against 1.
        if (b.boostType == BoostType::Income && b.boostData.magnitude == 2) ++strong;
    }
    EXPECT_NEAR(counts[0] / static_cast<double>(draws), 0.25, 0.03);
    EXPECT_NEAR(counts[1] / static_cast<double>(draws), 0.25, 0.03);
    EXPECT_NEAR(counts[2] / static_cast<double>(draws), 0.5, 0.03);
    EXPECT_NEAR(strong / static_cast<double>(counts[2]), 0.75, 0.04);
    // The strength's fallback past the total logs an error, so a count of zero shows that no draw
    // ended there.
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

TEST(BoostText, UsesTheSingularFormOnlyForExactlyOne) {
    BoostTemplate levels;
    levels.standardFormat = "+{0} spawn levels for {1} seconds!";
    levels.singularFormat = "+{0} spawn level for {1} seconds!";
    levels.separateSingular = true;
    BoostTemplate damage;
    damage.standardFormat = "Deal {0}x damage for {1} seconds!";
    // separateSingular is not set on this template, so a magnitude of 1 must still give the
    // standard text.
    damage.singularFormat = "never used";
    struct Case {
        // A reference, so the templates have to outlive the table; both are locals declared before
        // it.
        const BoostTemplate& t;
        float magnitude, duration;
        const char* text;
    };
    const Case cases[] = {
        {levels, 1, 60, "+1 spawn level for 60 seconds!"},
        {levels, 2, 60, "+2 spawn levels for 60 seconds!"},
        {levels, 1.5f, 90, "+1.5 spawn levels for 90 seconds!"},
        {damage, 1, 120, "Deal 1x damage for 120 seconds!"},  // no separate singular
        {damage, 5, 240, "Deal 5x damage for 240 seconds!"},
        {damage, 2.5f, 120, "Deal 2.5x damage for 120 seconds!"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.t.FormatDescription(c.magnitude, c.duration), c.text);
}

// Rounding up comes before the split into minutes, so 59.5 becomes 60 and reads 1:00, not 0:60. A
// time already past, such as -3, reads 0:00.
TEST(BoostText, TimesReadAsMinutesAndTwoDigitSecondsRoundedUp) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"}, {0.2, "0:01"}, {9, "0:09"}, {59.5, "1:00"}, {65, "1:05"}, {600, "10:00"}, {-3, "0:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(BoostManager::ClockText(seconds), text) << seconds;
}

// The shipped boosts on a small stand-in for the game scene: a bottom bar with the boosts
// button, the screens layer, the statistics and the fight's multipliers as a receiver.
class Boosts : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx.log.AddSink(sink);
        Scene& scene = ctx.GetScene();
        Node* managers = scene.CreateNode("Managers");
        managers->AddChild("UIManager")->AddComponent<UIManager>();
        combat = managers->AddChild("CombatManager")->AddComponent<CombatManager>();
        stats = managers->AddChild("StatTracker")->AddComponent<StatTracker>();
        // The statistics are named before LoadDefault, so both exist when the first boost is
        // counted.
        stats->ids = {"boosts", "superBoosts"};
        stats->LoadDefault();
        Node* canvas = scene.CreateNode("Canvas");
        Node* bottom = canvas->AddChild("BottomBar");
        ui::RoundButton(bottom, "boosts", {200, 1820}, 105, "bolt", palette::DuskLight, "Boost");
        Node* screens = canvas->AddChild("Screens");
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null manager.
        ASSERT_TRUE(LoadBoostContent(LAIRKEEP_CONTENT_DIR, content, error)) << error;
        manager = BuildBoosts(ctx, {canvas, managers, screens, bottom, nullptr, nullptr}, content);
        manager->LoadDefault();
        d.Step(1);
    }
    // Brings the next offer now and makes it one of the given type.
    void Offer(BoostType type) {
        // Making the offer due now and stepping once lets the manager bring it by its normal path
        // instead of having its state forced.
        manager->nextBoostTime = d.Clock().now;
        d.Step(1);
        ASSERT_EQ(manager->boostState, BoostState::Available);
        // The type is replaced after the draw, so the tests do not depend on which type came up. A
        // failed ASSERT above returns only from this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        manager->currentBoost.boostType = type;
    }
    const MagnitudeTimePair& Super(BoostType type) { return manager->GetTemplate(type)->superchargeConfig; }

    // Members are initialised in the order they are declared, so the driver must stand before ctx,
    // which refers to its context.
    TestDriver d{9};
    GameContext& ctx = d.Ctx();
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    BoostContent content;
    BoostManager* manager = nullptr;
    CombatManager* combat = nullptr;
    StatTracker* stats = nullptr;
};

TEST_F(Boosts, AFreeSuperBoostRunsHyperchargedForTwiceTheTime) {
    struct Case {
        int freeSupers;
        const char* badge;
        float factor;
        int freeAfter;
    };
    // With 2 free supers the run takes twice the supercharged time and spends one, leaving 1. With
    // none it is still supercharged, but runs for the plain time and the count stays at 0.
    const Case cases[] = {{2, "HYPERCHARGED!", 2, 1}, {0, "SUPERCHARGED", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.badge);
        // The first case leaves one free super behind, so the count is cleared before the next
        // case adds its own.
        manager->freeSupers = 0;
        manager->AddFreeSuperBoosts(c.freeSupers);
        ASSERT_NO_FATAL_FAILURE(Offer(BoostType::Damage));
        manager->OpenBoostScreen();
        ASSERT_TRUE(manager->boostScreen->IsOpen());
        EXPECT_EQ(manager->superchargedText->text, c.badge);
        const MagnitudeTimePair super = Super(BoostType::Damage);
        EXPECT_EQ(manager->boostText->text,
                  manager->FormatBoostText(BoostType::Damage, super.magnitude, super.time * c.factor));
        // The statistics keep growing across the cases, so they are read beforehand and compared
        // as a rise of one.
        const double boosts = stats->GetStat("boosts"), supers = stats->GetStat("superBoosts");

        manager->PressActivate();
        EXPECT_EQ(manager->boostState, BoostState::Active);
        EXPECT_EQ(manager->freeSupers, c.freeAfter);
        EXPECT_EQ(manager->RunDuration(), super.time * c.factor);
        EXPECT_EQ(manager->RunIsHypercharged(), c.factor == 2);
        EXPECT_FLOAT_EQ(combat->temporaryDamageMult, super.magnitude);
        EXPECT_EQ(stats->GetStat("boosts"), boosts + 1);
        EXPECT_EQ(stats->GetStat("superBoosts"), supers + 1);
        EXPECT_FALSE(manager->boostScreen->IsOpen());

        // It lasts its whole time, and not a moment more.
        d.Advance(super.time * c.factor - 2);
        EXPECT_EQ(manager->boostState, BoostState::Active);
        d.Advance(3);
        EXPECT_EQ(manager->boostState, BoostState::Waiting);
        EXPECT_FLOAT_EQ(combat->temporaryDamageMult, 1);
    }
}

TEST_F(Boosts, OfferAndActivateDoNothingWithoutAnOffer) {
    // Waiting: no offer yet.
    manager->PressActivate();
    manager->OpenBoostScreen();
    EXPECT_EQ(manager->boostState, BoostState::Waiting);
    EXPECT_FALSE(manager->boostScreen->IsOpen());
    EXPECT_EQ(stats->GetStat("boosts"), 0);

    // Active: the offer was taken; a second press (a stale button) must not run another.
    ASSERT_NO_FATAL_FAILURE(Offer(BoostType::Damage));
    manager->PressActivate();
    // No time passes between the two readings of SecondsLeft, so they can be compared exactly.
    const double left = manager->SecondsLeft();
    manager->PressActivate();
    manager->OpenBoostScreen();
    EXPECT_EQ(stats->GetStat("boosts"), 1);
    EXPECT_EQ(stats->GetStat("superBoosts"), 1);
    EXPECT_EQ(manager->SecondsLeft(), left);
    EXPECT_FALSE(manager->boostScreen->IsOpen());
    EXPECT_EQ(BoostManager::Shared(ctx).activations, 1);
}

TEST_F(Boosts, AStartedBoostReplacesTheOneRunningAndHandsItsReceiverBack) {
    manager->ActivateBoost(BoostType::Damage, 3, 60);
    EXPECT_FLOAT_EQ(combat->temporaryDamageMult, 3);
    manager->ActivateBoost(BoostType::AttackSpeed, 2, 30);
    // The replaced boost must put its multiplier back to 1 at once; otherwise both would apply
    // together, and the damage would outlast its own boost.
    EXPECT_FLOAT_EQ(combat->temporaryDamageMult, 1);
    EXPECT_FLOAT_EQ(combat->temporaryAttackSpeedMult, 2);
    d.Advance(31);
    EXPECT_EQ(manager->boostState, BoostState::Waiting);
    EXPECT_FLOAT_EQ(combat->temporaryAttackSpeedMult, 1);
    EXPECT_FLOAT_EQ(combat->temporaryDamageMult, 1);
}

TEST_F(Boosts, SettingTheClockBackDoesNotMakeABoostLastLonger) {
    manager->ActivateBoost(BoostType::Damage, 3, 60);
    d.Advance(10);
    // The wall clock goes back an hour while the boost runs. After 10 and 49 seconds of play, 1 of
    // the 60 must be left; counting to an end on the wall clock would give an hour more.
    d.Clock().Set(d.Clock().now.AddHours(-1));
    d.Advance(49);
    EXPECT_EQ(manager->boostState, BoostState::Active);
    EXPECT_NEAR(manager->SecondsLeft(), 1, 0.05);
    d.Advance(1.5f);
    EXPECT_EQ(manager->boostState, BoostState::Waiting);
    EXPECT_FLOAT_EQ(combat->temporaryDamageMult, 1);
}

TEST_F(Boosts, SavesTheRunningBoostAndOnlyThen) {
    SaveDictionary idle;
    manager->freeSupers = 2;
    manager->superCooldown = 3;
    manager->Save(idle);
    // The whole dictionary is compared, so an extra key for a running boost would fail here. A
    // boostType of -1 says that none is running.
    EXPECT_EQ(idle, (SaveDictionary{
                        {"superCooldown", 3}, {"freeSupers", 2}, {"boostsUnlocked", 1}, {"boostType", -1}}));

    ASSERT_NO_FATAL_FAILURE(Offer(BoostType::Damage));
    manager->PressActivate();  // hypercharged: one of the two free supers
    d.Advance(30);
    SaveDictionary running;
    manager->Save(running);
    const MagnitudeTimePair super = Super(BoostType::Damage);
    EXPECT_EQ(std::get<int32_t>(running.at("boostType")), static_cast<int32_t>(BoostType::Damage));
    EXPECT_EQ(std::get<double>(running.at("boostMagnitude")), super.magnitude);
    EXPECT_EQ(std::get<double>(running.at("boostDuration")), super.time * 2);
    EXPECT_TRUE(std::get<bool>(running.at("boostHyper")));
    EXPECT_EQ(std::get<int32_t>(running.at("freeSupers")), 1);
    DateTime end;
    // The end is saved as a moment in text, not as seconds left. After 30 seconds of play it must
    // lie twice the supercharged time less 30 ahead, give or take about a second.
    ASSERT_TRUE(DateTime::FromText(std::get<std::string>(running.at("boostEnd")), end));
    EXPECT_NEAR(DateTime::SecondsBetween(d.Clock().now, end), super.time * 2 - 30, 1.01);
}

TEST_F(Boosts, LoadResumesASavedBoostOnlyWhileItsEndIsAhead) {
    struct Case {
        const char* name;
        int type;
        double duration;
        double endIn;  // seconds from now
        bool resumes;
        double left;
    };
    // The time left is the distance to the saved end, capped at the boost's length: an end 500
    // seconds ahead on a boost of 120 leaves 120. An end that is now or past, a type of -1 or out
    // of range, or a length of 0 leaves the manager waiting.
    const Case cases[] = {
        {"half way", 0, 120, 60, true, 60},
        {"ran out while closed", 0, 120, -5, false, 0},
        {"ends this very second", 0, 120, 0, false, 0},
        {"a clock that went back cannot stretch it", 0, 120, 500, true, 120},
        {"no boost was running", -1, 120, 60, false, 0},
        {"an unknown type", 9, 120, 60, false, 0},
        {"no length", 0, 0, 60, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads into a game of its own, so a boost resumed by one cannot affect the
        // next.
        TestDriver fresh(3);
        GameContext& fc = fresh.Ctx();
        Node* managers = fc.GetScene().CreateNode("Managers");
        auto* receiver = managers->AddChild("CombatManager")->AddComponent<CombatManager>();
        Node* canvas = fc.GetScene().CreateNode("Canvas");
        BoostManager* m = BuildBoosts(fc, {canvas, managers, nullptr, nullptr, nullptr, nullptr}, content);
        const SaveDictionary saved{{"boostType", c.type},
                                   {"boostMagnitude", 4.0},
                                   {"boostDuration", c.duration},
                                   {"boostEnd", SaveDateTime(fresh.Clock().now.AddSeconds(c.endIn))},
                                   {"boostHyper", true}};
        m->Load(SaveDataWrapper(&saved));
        EXPECT_EQ(m->IsRunning(), c.resumes);
        EXPECT_EQ(m->boostState, c.resumes ? BoostState::Active : BoostState::Waiting);
        // The saved magnitude of 4 must reach the receiver during Load itself, before any step;
        // without a resumed boost it stays at the neutral 1.
        EXPECT_FLOAT_EQ(receiver->temporaryDamageMult, c.resumes ? 4 : 1);
        if (!c.resumes) continue;
        EXPECT_TRUE(m->RunIsHypercharged());
        EXPECT_NEAR(m->SecondsLeft(), c.left, 0.01);
        // The fill is read after a step and shows the share of time left: 60 of 120 seconds gives
        // 0.5, and the capped case gives a full bar.
        fresh.Step(1);
        EXPECT_NEAR(m->runningIconFillbar->fillAmount, c.left / c.duration, 0.01);
        EXPECT_TRUE(m->boostRunningRoot->ActiveSelf());
        EXPECT_EQ(BoostManager::Shared(fc).activations, 0);  // the player started nothing new
        fresh.Advance(static_cast<float>(c.left) + 1);
        EXPECT_EQ(m->boostState, BoostState::Waiting);
        EXPECT_FLOAT_EQ(receiver->temporaryDamageMult, 1);
    }
}

TEST_F(Boosts, LoadAndNewGameSetTheCounters) {
    manager->freeSupers = 3;
    manager->boostsUnlocked = false;
    const SaveDictionary empty;
    // With nothing saved, the free supers keep their value, boosts become unlocked and the
    // cooldown is drawn as 1 or 2. LoadDefault below differs: it clears the free supers and draws
    // 2 or 3.
    manager->Load(SaveDataWrapper(&empty));
    EXPECT_EQ(manager->freeSupers, 3);  // absent: unchanged
    EXPECT_TRUE(manager->boostsUnlocked);
    EXPECT_TRUE(manager->superCooldown == 1 || manager->superCooldown == 2) << manager->superCooldown;

    const SaveDictionary saved{{"superCooldown", 7}, {"freeSupers", 1}, {"boostsUnlocked", 0}};
    manager->Load(SaveDataWrapper(&saved));
    EXPECT_EQ(manager->superCooldown, 7);
    EXPECT_EQ(manager->freeSupers, 1);
    EXPECT_FALSE(manager->boostsUnlocked);
    // Locked boosts make no offer, however long the wait.
    manager->nextBoostTime = d.Clock().now;
    d.Advance(2);
    EXPECT_EQ(manager->boostState, BoostState::Waiting);

    manager->LoadDefault();
    EXPECT_EQ(manager->freeSupers, 0);
    EXPECT_TRUE(manager->boostsUnlocked);
    EXPECT_TRUE(manager->superCooldown == 2 || manager->superCooldown == 3) << manager->superCooldown;
}

// The shipped boosts.json, changed in one place, must be refused with the file and the field named.
TEST(BoostContentFile, ABadFileNamesTheFieldAtFault) {
    std::ifstream in(std::string(LAIRKEEP_CONTENT_DIR) + "/boosts.json");
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, a parse failure gives a discarded value, which the next line
    // checks.
    const json shipped = json::parse(ss.str(), nullptr, false);
    ASSERT_FALSE(shipped.is_discarded());
    BoostContent ok;
    std::string error;
    // The unchanged file must be accepted first; otherwise the refusals below would say nothing
    // about the changes made.
    ASSERT_TRUE(ReadBoostContent(shipped, ok, error)) << error;
    // Fatal on purpose: the loop below indexes the templates and must not run on a shorter list.
    ASSERT_EQ(ok.templates.size(), 5u);
    for (int i = 0; i < kBoostTypeCount; ++i) EXPECT_EQ(static_cast<int>(ok.templates[i].boostType), i);

    struct Case {
        const char* change;
        std::function<void(json&)> edit;
        const char* message;
    };
    // Each message is only a part of the full error, so some entries name just the path of the
    // field and leave the wording open. Indexes count from 0, and erasing entry 4 leaves the
    // places of the others unchanged.
    const Case cases[] = {
        {"unknown receiver", [](json& j) { j["boosts"][0]["boostAction"] = "CombatManager.SetNothing"; },
         "boosts.json: boosts[0].boostAction: no receiver named \"CombatManager.SetNothing\""},
        {"a type missing", [](json& j) { j["boosts"].erase(4); },
         "boosts.json: boosts: \"SpawnLevel\" is missing"},
        {"a type twice", [](json& j) { j["boosts"][1]["boostType"] = "Damage"; },
         "boosts.json: boosts[1].boostType: \"Damage\" is listed twice"},
        {"an unknown type", [](json& j) { j["boosts"][1]["boostType"] = "Luck"; },
         "boosts[1].boostType: \"Luck\""},
        {"a negative weight", [](json& j) { j["boosts"][2]["boostConfigs"][1]["probability"] = -1; },
         "boosts[2].boostConfigs[1].probability"},
        {"no strengths", [](json& j) { j["boosts"][0]["boostConfigs"] = json::array(); },
         "boosts[0].boostConfigs: needs at least one"},
        {"no magnitude in the text",
         [](json& j) { j["boosts"][0]["standardFormat"] = "Deal lots of damage!"; },
         "boosts[0].standardFormat: must show the magnitude"},
        {"no duration in the text", [](json& j) { j["boosts"][0]["standardFormat"] = "Deal {0}x damage!"; },
         "boosts[0].standardFormat: must show the duration"},
        {"a broken text", [](json& j) { j["boosts"][0]["standardFormat"] = "Deal {0x damage for {1}"; },
         "boosts[0].standardFormat"},
        {"no singular text", [](json& j) { j["boosts"][4].erase("singularFormat"); },
         "boosts[4].singularFormat"},
        {"a zero supercharged time", [](json& j) { j["boosts"][3]["superchargeConfig"]["time"] = 0; },
         "boosts[3].superchargeConfig.time"},
        {"an unknown icon", [](json& j) { j["boosts"][0]["boostIcon"] = "rainbow"; }, "boosts[0].boostIcon"},
        {"a colour by name", [](json& j) { j["boosts"][0]["associatedColour"] = "red"; },
         "boosts[0].associatedColour"},
        {"a neutral value as text", [](json& j) { j["boosts"][2]["defaultValue"] = "1"; },
         "boosts[2].defaultValue"},
        {"no list", [](json& j) { j.erase("boosts"); }, "boosts.json: boosts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Each edit works on a fresh copy, so the refusal can come only from that one change.
        json changed = shipped;
        c.edit(changed);
        BoostContent out;
        // Cleared so that a message from the previous case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(ReadBoostContent(changed, out, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace lk
