/*
 * Pins the rules of the infection minigame: level curves, rewards, remote switches, saving, attack
 * paths and the checks on its content file. The InfectRules tests share a manager configured from
 * the shipped content, and a map of remote values they can change under it. The InfectData tests
 * call ReadInfectionContent directly, either to load the shipped file or to see a spoilt copy
 * refused with a message. The remaining tests need no scene.
 */
#include "engine/headless/TestDriver.h"
#include "engine/platform/RemoteValues.h"
#include "engine/scene/Node.h"
#include "game/Bindings.h"
#include "game/infection/InfectedAttackManager.h"
#include "game/infection/InfectedGameManager.h"
#include "game/infection/InfectionData.h"
#include "game/infection/PostMatchReward.h"
#include "tests/game/ShippedContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lk {
namespace {

// Handed to ReadInfectionContent as its check on action names, so a reward that names an unbound
// receiver is refused while the file is read.
bool KnownReceiver(const std::string& name) {
    return Bindings::Game().Has(name);
}

// A manager alone on a node, with the shipped rewards.
class InfectRules : public ::testing::Test {
  protected:
    // A fatal failure in here makes GoogleTest skip the test body, so no test goes on with a null
    // manager when the content does not load.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ReadInfectionContent(ShippedContent("infection.json"), content, error, KnownReceiver))
            << error;
        m = d.Ctx().GetScene().CreateNode("Infection")->AddComponent<InfectedGameManager>();
        m->Configure(content);
        // Only the address is handed over, so a value that a test sets later on the fixture's map
        // reaches the manager without another Configure.
        d.Ctx().remote = &remote;
        d.Step(1);
    }
    TestDriver d;
    MemoryRemoteValues remote;
    InfectionContent content;
    InfectedGameManager* m = nullptr;
};

// Health is the level plus 7. Score grows by 100 more at each step: 100, 200, 400, 700, 1100. The
// row for -1 pins the low end, where health still drops to 6 but score and experience stay at
// their level 0 values.
TEST_F(InfectRules, HealthScoreAndExperienceFollowTheLevel) {
    struct Case {
        int level;
        int health;
        double score, xp;
    };
    const Case cases[] = {{-1, 6, 100, 500}, {0, 7, 100, 500},   {1, 8, 200, 750},
                          {2, 9, 400, 1500}, {3, 10, 700, 2750}, {4, 11, 1100, 4500}};
    for (const Case& c : cases) {
        EXPECT_EQ(InfectedGameManager::GetHealthAtLevel(c.level), c.health) << c.level;
        EXPECT_EQ(InfectedGameManager::GetScoreAtLevel(c.level), c.score) << c.level;
        EXPECT_EQ(InfectedGameManager::GetXpForLevel(c.level), c.xp) << c.level;
    }
    // The cost of leaving a level sits one row further on: at level 2 it is GetXpForLevel(3),
    // which is 2750.
    m->currentLevel = 2;
    EXPECT_EQ(m->XpToNextLevel(), 2750);
}

TEST_F(InfectRules, AScoreOf2300CompletesTwoLevelsAndQueuesTheirRewards) {
    double rest = 0;
    int level = 0;
    // Level 0 costs 750 and level 1 costs 1500, so 2300 - 2250 leaves 50 towards the next. The
    // list holds the levels completed, while the last argument receives the level reached.
    EXPECT_EQ(InfectedGameManager::GetMilestonesReached(0, 0, 2300, rest, level), (std::vector<int>{0, 1}));
    EXPECT_EQ(level, 2);
    EXPECT_DOUBLE_EQ(rest, 50);

    // The same sum applied to the manager: level and experience move at once, and the two rewards
    // are both returned and queued, with owedLevels keeping the levels they belong to.
    std::vector<InfectionReward> earned = m->AddXpWithRewards(2300);
    EXPECT_EQ(m->currentLevel, 2);
    EXPECT_DOUBLE_EQ(m->currentXp, 50);
    ASSERT_EQ(earned.size(), 2u);
    EXPECT_EQ(earned[0].shortDesc, content.infectionRewards[0].shortDesc);
    EXPECT_EQ(earned[1].shortDesc, content.infectionRewards[1].shortDesc);
    EXPECT_EQ(m->rewardsToConsume.size(), 2u);
    EXPECT_EQ(m->owedLevels, (std::vector<int>{0, 1}));
    // Nothing is granted yet: that waits for the return to the board.
    EXPECT_EQ(InfectedGameManager::Statics(d.Ctx()).level, 2);
}

TEST_F(InfectRules, ProgressStepsLevelByLevel) {
    double xp = 700, req = 0;
    int level = 0;
    // Experience and level are updated in place even when the answer is false: 700 + 40 = 740 is
    // short of 750, and that 740 is the start for the next call.
    EXPECT_FALSE(InfectedGameManager::GetProgress(xp, level, 40, req));
    EXPECT_EQ(level, 0);
    EXPECT_DOUBLE_EQ(req, 750);
    EXPECT_TRUE(InfectedGameManager::GetProgress(xp, level, 1510, req));  // 2250: 750 + 1500 exactly
    EXPECT_EQ(level, 2);
    EXPECT_DOUBLE_EQ(xp, 0);
    EXPECT_DOUBLE_EQ(req, 2750);
}

TEST_F(InfectRules, RewardsRunThroughTheListThenCycleTheRepeatingOnes) {
    const size_t n = content.infectionRewards.size(), k = content.repeatingRewards.size();
    ASSERT_GE(n, 5u);
    // This also keeps the remainder by k below from dividing by zero.
    ASSERT_GE(k, 3u);
    for (size_t l = 0; l < n; ++l)
        EXPECT_EQ(m->GetRewardAtLevel(static_cast<int>(l))->shortDesc, content.infectionRewards[l].shortDesc);
    // Two full rounds and one step more, so the wrap is seen twice. With n = 5 and k = 3, levels
    // 5, 6 and 7 take entries 0, 1 and 2, and level 8 takes entry 0 again. Comparing addresses
    // shows that the result points into the manager's own list.
    for (size_t l = n; l < n + 2 * k + 1; ++l)
        EXPECT_EQ(m->GetRewardAtLevel(static_cast<int>(l)), &m->repeatingRewards[(l - n) % k]) << l;
    EXPECT_EQ(m->GetRewardAtLevel(-1), nullptr);
}

// Both bounds, 5 and 600, are accepted. A value outside them is not pulled to the nearest bound:
// 601 gives the default 45, not 600. The text must be a finite number from end to end, so "30s"
// and "inf" fall back as well.
TEST_F(InfectRules, ARemoteGameLengthIsTakenOnlyWhenItIsSane) {
    const std::pair<const char*, float> cases[] = {{"30", 30},  {"5", 5},    {"600", 600}, {"4.9", 45},
                                                   {"601", 45}, {"nan", 45}, {"inf", 45},  {"-30", 45},
                                                   {"abc", 45}, {"30s", 45}, {"", 45}};
    EXPECT_EQ(m->GameLength(), 45) << "no remote value";
    for (auto [text, want] : cases) {
        remote.Set("match3Time", text);
        EXPECT_EQ(m->GameLength(), want) << '"' << text << '"';
    }
}

// An explicit "true" or "false" beats the group. An unset value and "none" both leave the choice
// to the group, which is on for GroupA and off for GroupB.
TEST_F(InfectRules, TheRemoteSwitchAndTheGroupDecideTheOffer) {
    struct Case {
        const char* value;  // null: not set
        const char* group;
        bool enabled;
    };
    const Case cases[] = {{nullptr, "GroupA", true}, {nullptr, "GroupB", false}, {"true", "", true},
                          {"true", "GroupB", true},  {"false", "GroupA", false}, {"none", "GroupA", true},
                          {"none", "GroupB", false}, {"maybe", "", false}};
    for (const Case& c : cases) {
        // Without this, the value from the case before would still be there when a case wants the
        // key unset.
        remote.values.clear();
        if (c.value) remote.Set("infectOn", c.value);
        remote.group = c.group;
        EXPECT_EQ(m->MinigameEnabled(), c.enabled) << (c.value ? c.value : "(unset)") << " " << c.group;
    }
}

// The order of the questions matters, because a yes uses up the one cascade: 20 left is too early,
// 15 is late enough, and after that even 3 gets a no.
TEST_F(InfectRules, TheForcedCascadeComesOnceARunLateInAFirstLevelGame) {
    m->currentLevel = 0;
    m->remainingTime = 20;
    EXPECT_FALSE(m->ShouldForceChain());
    m->remainingTime = 15;
    EXPECT_TRUE(m->ShouldForceChain());
    EXPECT_FALSE(m->ShouldForceChain());
    m->remainingTime = 3;
    EXPECT_FALSE(m->ShouldForceChain());
}

TEST_F(InfectRules, ANewPlayerWaitsTwiceTheIntervalAndASaveRoundTrips) {
    m->LoadDefault();
    EXPECT_EQ(m->mergesToNext, 200);
    EXPECT_EQ(m->currentLevel, 0);
    EXPECT_FALSE(m->tutorialDone);
    m->mergesToNext = 37;
    m->currentLevel = 3;
    m->currentXp = 123.5;
    m->tutorialDone = true;
    SaveDictionary saved;
    m->Save(saved);
    // A second manager does the loading, so the values can only have come through the dictionary.
    auto* other = d.Ctx().GetScene().CreateNode("Other")->AddComponent<InfectedGameManager>();
    other->Configure(content);
    other->Load(SaveDataWrapper(&saved));
    EXPECT_EQ(other->mergesToNext, 37);
    EXPECT_EQ(other->currentLevel, 3);
    EXPECT_DOUBLE_EQ(other->currentXp, 123.5);
    EXPECT_TRUE(other->tutorialDone);
    // A file without the keys: the offer comes after one interval.
    SaveDictionary empty;
    // This loads over the 37 read just before, so the 100 shows that a missing key resets the
    // count and does not leave the old one standing.
    other->Load(SaveDataWrapper(&empty));
    EXPECT_EQ(other->mergesToNext, 100);
}

// Halves go to the even neighbour, so 2.5 shows 2 but 3.5 shows 4. Grouping follows rounding,
// which is how 999.5 gains a comma. Not-a-number shows as 0.
TEST(InfectFormat, ScoresRoundHalvesToEvenAndGroupThousands) {
    const std::pair<double, const char*> cases[] = {
        {2.5, "2"},          {3.5, "4"},         {0, "0"},
        {999.5, "1,000"},    {1000, "1,000"},    {1234567.4, "1,234,567"},
        {-1500.5, "-1,500"}, {std::nan(""), "0"}};
    for (auto [score, shown] : cases) EXPECT_EQ(PostMatchReward::FormatScore(score), shown) << score;
}

TEST(InfectFormat, TheCuredLineCountsMonsters) {
    EXPECT_EQ(PostMatchReward::CuredLine(0), "Keep matching to cure monsters!");
    EXPECT_EQ(PostMatchReward::CuredLine(1), "You cured 1 monster!");
    EXPECT_EQ(PostMatchReward::CuredLine(3), "You cured 3 monsters!");
}

TEST(InfectAttackPath, TheHandleBendsSidewaysByDistanceAndIsStraightFromAbove) {
    const Vec2 aim{540, 700};
    // With no sideways offset the handle is the plain midpoint: (1500 + 700) / 2 = 1100.
    Vec2 above = InfectedAttackManager::HandleFor({540, 1500}, aim);
    EXPECT_FLOAT_EQ(above.x, 540);
    EXPECT_FLOAT_EQ(above.y, 1100);
    // 300 points left and 400 below, 500 away: the handle moves (-300 / u) x (500 / u) / 2 units.
    const float u = InfectedAttackManager::kPointsPerUnit;
    Vec2 side = InfectedAttackManager::HandleFor({240, 1100}, aim);
    // 390 is the midpoint of 240 and 540. In points the bend comes to -75000 / u, so the handle
    // swings out towards the side the attack starts from, while its height stays at the midpoint.
    EXPECT_NEAR(side.x, 390 + (-300 / u) * (500 / u) / 2 * u, 1e-3);
    EXPECT_FLOAT_EQ(side.y, 900);
}

TEST(InfectRemote, NumbersMustBeWholeTexts) {
    MemoryRemoteValues r;
    EXPECT_EQ(r.GetString("x", "d"), "d");
    r.Set("t", "12.5");
    EXPECT_FLOAT_EQ(r.GetFloat("t", 1), 12.5f);
    r.Set("t", "12.5 ");
    EXPECT_FLOAT_EQ(r.GetFloat("t", 1), 1);
}

// Content: the shipped file loads; what would break the game later is refused now, by name.
class InfectData : public ::testing::Test {
  protected:
    // Each call spoils a freshly read document, so changes do not add up from case to case.
    // EXPECT_FALSE does not stop the test, so a change that is wrongly accepted is reported and
    // the caller's comparison still runs.
    std::string Error(const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json doc = ShippedContent("infection.json");
        change(doc);
        InfectionContent c;
        std::string error;
        EXPECT_FALSE(ReadInfectionContent(doc, c, error, KnownReceiver));
        return error;
    }
};

TEST_F(InfectData, TheShippedFileHasEveryAttackAndEnoughRewards) {
    InfectionContent c;
    std::string error;
    ASSERT_TRUE(ReadInfectionContent(ShippedContent("infection.json"), c, error, KnownReceiver)) << error;
    EXPECT_EQ(c.defaultMaxTime, 45);
    EXPECT_EQ(c.mergeInterval, 100);
    EXPECT_GE(c.infectionRewards.size(), 5u);
    EXPECT_GE(c.repeatingRewards.size(), 3u);
    for (const std::string& id : BoardAttackIds()) {
        bool found = false;
        for (const SpellLook& s : c.attackLooks.spells) found = found || s.id == id;
        EXPECT_TRUE(found) << id;
    }
}

TEST_F(InfectData, BadFilesAreRefusedNamingTheFileAndField) {
    struct Case {
        std::function<void(nlohmann::json&)> change;
        const char* message;
    };
    const Case cases[] = {
        {[](nlohmann::json& j) { j["repeatingRewards"] = nlohmann::json::array(); },
         "infection.json: repeatingRewards: needs at least one reward"},
        {[](nlohmann::json& j) {
             auto& spells = j["attackLooks"]["spells"];
             // The size is read again on each pass, so erasing an entry cannot carry the index
             // past the end.
             for (size_t i = 0; i < spells.size(); ++i)
                 if (spells[i]["id"] == "holy") spells.erase(i);
         },
         "infection.json: attackLooks.spells: no attack kind for the pieces' attackId \"holy\""},
        {[](nlohmann::json& j) { j["infectionRewards"][1]["receiver"]["action"] = "Nobody.Home"; },
         "infection.json: infectionRewards[1].receiver.action: no receiver named \"Nobody.Home\""},
        {[](nlohmann::json& j) { j["repeatingRewards"][0]["image"] = "nothing"; },
         "infection.json: repeatingRewards[0].image: no icon named \"nothing\""},
        {[](nlohmann::json& j) { j["defaultMaxTime"] = 0; }, "infection.json: defaultMaxTime"},
        {[](nlohmann::json& j) { j["attackLooks"]["spells"][0]["speed"] = "fast"; },
         "infection.json: attackLooks.spells[0].speed"},
    };
    for (const Case& c : cases) {
        const std::string error = Error(c.change);
        // Searching backwards from position 0 can match only at the very start. The message may go
        // on after the expected text, so "infection.json: defaultMaxTime" pins the file and field
        // but not the wording.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST_F(InfectData, ThePiecesOfAnotherBoardAreCheckedToo) {
    InfectionContent c;
    std::string error;
    // The last argument supplies the attack ids to check. "shadow" has no look in the shipped
    // file, so the refusal shows that the caller's ids are used.
    EXPECT_FALSE(
        ReadInfectionContent(ShippedContent("infection.json"), c, error, KnownReceiver, {"fire", "shadow"}));
    EXPECT_NE(error.find("\"shadow\""), std::string::npos) << error;
}

}  // namespace
}  // namespace lk
