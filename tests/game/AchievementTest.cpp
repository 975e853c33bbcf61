/*
 * Checks the economy's goals from the counter up to the paid reward. A StatTracker keeps named
 * numbers and raises an event on accepted writes; an AchievementManager compares them with the
 * current tier of the achievement of the same id, pays diamonds, logs an analytics event and
 * updates its rows and badge. The fixtures create the currency and statistics before the manager,
 * and give the manager its achievements, row parent and row template before LoadDefault or Load.
 * The last tests need no scene: they read the content folder or hand broken JSON to the reader.
 */
#include "engine/core/Log.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/Widgets.h"
#include "game/economy/AchievementManager.h"
#include "game/economy/AchievementSlot.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyScene.h"
#include "game/economy/StatTracker.h"
#include "services/analytics/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace lk {
namespace {

using nlohmann::json;

// --- Statistics ----------------------------------------------------------------------------

class Stats : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx.log.AddSink(sink);
        stats = ctx.GetScene().CreateNode("Stats")->AddComponent<StatTracker>();
        stats->ids = {"merges", "zones"};
        stats->LoadDefault();
        // Subscribing comes after LoadDefault, so seen holds just the changes a test makes itself.
        StatTracker::OnStatChange(ctx).Subscribe(
            [this](const std::string& id, double v) { seen.emplace_back(id, v); });
    }
    GameContext ctx;
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    StatTracker* stats = nullptr;
    std::vector<std::pair<std::string, double>> seen;
};

TEST_F(Stats, OnlyListedIdsExist) {
    // An id outside the list is dropped without an error: it reads as 0 afterwards and raises no
    // event.
    stats->IncrementStat("dragonsTamed", 5);
    stats->SetStat("dragonsTamed", 9);
    EXPECT_EQ(stats->GetStat("dragonsTamed"), 0);
    EXPECT_TRUE(seen.empty());
    // The event carries the new total and not the step: 0 + 2 raises 2, then 2 + 1 raises 3.
    stats->IncrementStat("merges", 2);
    stats->IncrementStat("merges", 1);
    EXPECT_EQ(stats->GetStat("merges"), 3);
    // Setting raises even when the value stays the same.
    stats->SetStat("zones", 4);
    stats->SetStat("zones", 4);
    const std::vector<std::pair<std::string, double>> expected = {
        {"merges", 2}, {"merges", 3}, {"zones", 4}, {"zones", 4}};
    EXPECT_EQ(seen, expected);
}

TEST_F(Stats, SaveAndLoadUnderStatKeysAndLogEachValue) {
    stats->IncrementStat("merges", 150);
    SaveDictionary saved;
    stats->Save(saved);
    // Both listed ids are written, so zones is there with 0 although nothing has touched it.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(std::get<double>(saved.at("stat_merges")), 150);
    EXPECT_EQ(std::get<double>(saved.at("stat_zones")), 0);

    // With the key gone and the live value at 9, the 0 below can only come from Load resetting the
    // statistic, not from leaving it alone.
    saved.erase("stat_zones");
    stats->SetStat("zones", 9);
    stats->Load(SaveDataWrapper(&saved));
    EXPECT_EQ(stats->GetStat("merges"), 150);
    EXPECT_EQ(stats->GetStat("zones"), 0);  // absent key
    EXPECT_TRUE(sink->Contains("merges loaded at 150"));
    EXPECT_TRUE(sink->Contains("zones loaded at 0"));
}

// --- The achievement record ------------------------------------------------------------------

Achievement MakeAchievement(const std::string& id, std::vector<double> reqs, std::vector<int> rewards) {
    Achievement a;
    a.id = id;
    a.format = "Merge {0} monsters";
    // The two lists run in parallel: entry i holds what tier i needs and what it pays. currentTier
    // keeps its default, which the tests below rely on being tier 0.
    a.tierRequirements = std::move(reqs);
    a.tierRewards = std::move(rewards);
    a.icon = "paw";
    return a;
}

TEST(AchievementRecord, TiersPastTheEndReadTheLastOne) {
    Achievement a = MakeAchievement("merges", {25, 250, 2500}, {5, 15, 50});
    EXPECT_EQ(a.GetReqAtTier(1), 250);
    // Index 7 is past the last index, 2, so it is held there and gives 2500 and a reward of 50.
    EXPECT_EQ(a.GetReqAtTier(7), 2500);
    EXPECT_EQ(a.GetRewardAtTier(7), 50);
    EXPECT_EQ(a.GetFormattedTextAtTier(0), "Merge 25 monsters");
    // Large numbers are shortened in the text: 2500 becomes 2.5k, while 25 stays as it is.
    EXPECT_EQ(a.GetFormattedTextAtTier(2), "Merge 2.5k monsters");
    EXPECT_EQ(a.GetFormattedTextAtTier(9), "Merge 2.5k monsters");
    // The requirement itself is enough: 24 falls short of 25, and 25 passes.
    EXPECT_FALSE(a.GetHasEnoughForNext(24));
    EXPECT_TRUE(a.GetHasEnoughForNext(25));
    // currentTier counts the tiers already claimed, so 3 of 3 means finished. GetReqAtTier(3)
    // would still answer 2500, which 1e9 exceeds, so the check for the next tier has to look at
    // IsMax as well as the number.
    a.currentTier = 3;
    EXPECT_TRUE(a.IsMax());
    EXPECT_FALSE(a.GetHasEnoughForNext(1e9));
}

// --- The manager with its rows ---------------------------------------------------------------

class Achievements : public ::testing::Test {
  protected:
    // Builds the scene the manager works in. Currency and statistics exist and hold their defaults
    // before the manager loads, because its rows show values taken from them.
    void SetUp() override {
        Node* managers = ctx.GetScene().CreateNode("Managers");
        currency = managers->AddChild("CurrencyController")->AddComponent<CurrencyController>();
        currency->LoadDefault();
        stats = managers->AddChild("StatTracker")->AddComponent<StatTracker>();
        stats->ids = {"merges", "zones"};
        stats->LoadDefault();
        manager = managers->AddChild("AchievementManager")->AddComponent<AchievementManager>();
        manager->achievements = {MakeAchievement("merges", {10, 100, 1000}, {5, 15, 50}),
                                 MakeAchievement("zones", {5, 25, 100}, {10, 25, 75})};
        Node* list = ctx.GetScene().CreateNode("List");
        manager->rowParent = list;
        // The manager calls this with the parent node whenever it needs a row, so the test decides
        // how a row is made.
        manager->rowTemplate = [](Node* parent) { return AchievementSlot::Create(parent, "Row"); };
        Node* bar = ctx.GetScene().CreateNode("Button");
        manager->notification = bar->AddChild("Badge");
        // The badge starts switched off, so when a test finds it lit the manager has done it.
        manager->notification->SetActive(false);
        manager->LoadDefault();
    }
    AchievementSlot* Row(const std::string& id) { return manager->SlotFor(id); }
    // The result of Find is dereferenced unchecked, so pass only ids the fixture has set up:
    // merges or zones.
    Achievement& Ach(const std::string& id) { return *manager->Find(id); }
    int LitStars(const std::string& id) {
        int n = 0;
        // Each star has a separate node for its lit look; its on or off state is added as 1 or 0.
        for (auto& s : Row(id)->stars) n += s.active->ActiveSelf();
        return n;
    }

    GameContext ctx{5};
    CurrencyController* currency = nullptr;
    StatTracker* stats = nullptr;
    AchievementManager* manager = nullptr;
};

TEST_F(Achievements, EachAchievementGetsOneRowSetUpFromItsStatistic) {
    ASSERT_EQ(manager->achievementSlots.size(), 2u);
    AchievementSlot* row = Row("merges");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetNode().name, "merges");
    EXPECT_EQ(row->description->text, "Merge 10 monsters");
    // The progress text is the statistic over the requirement of the current tier, here 0 of 10.
    EXPECT_EQ(row->current->text, "0/10");
    EXPECT_EQ(row->reward->text, "5");
    // The reward stays in the missing colour until the tier is reached; the next test sees it turn
    // to the active colour.
    EXPECT_EQ(row->reward->color, row->missingColor);
    EXPECT_FALSE(row->claimButton->interactable);
    EXPECT_FALSE(row->rewardObject->ActiveSelf());
    EXPECT_FLOAT_EQ(row->valueSlider->Value(), 0);
    EXPECT_EQ(row->icon->sprite, "paw");
    EXPECT_EQ(LitStars("merges"), 0);
}

TEST_F(Achievements, OneStatisticCanCoverTwoTiersInARow) {
    // 150 is past the first two requirements, 10 and 100, and short of the third, 1000.
    stats->SetStat("merges", 150);
    // Rows of a closed screen don't follow the statistic by themselves, so the test asks for the
    // refresh.
    manager->Refresh();
    AchievementSlot* row = Row("merges");
    EXPECT_EQ(row->current->text, "Collect Reward");
    EXPECT_TRUE(row->claimButton->interactable);
    // The bar stops at full: 150 of 10 would be 15 times its length.
    EXPECT_FLOAT_EQ(row->valueSlider->Value(), 1);
    EXPECT_EQ(row->reward->color, row->activeColor);

    row->Claim();  // tier 0: 150 >= 10
    EXPECT_EQ(Ach("merges").currentTier, 1);
    EXPECT_EQ(row->current->text, "Collect Reward");  // 150 >= 100 as well
    EXPECT_EQ(row->description->text, "Merge 100 monsters");
    row->Claim();
    EXPECT_EQ(Ach("merges").currentTier, 2);
    // The first 10 are the diamonds held before any claim; 5 and 15 are the rewards of tiers 0 and
    // 1.
    EXPECT_EQ(currency->CurrentDiamonds(), 10 + 5 + 15);
    EXPECT_EQ(row->description->text, "Merge 1k monsters");
    EXPECT_EQ(row->current->text, "150/1k");
    // 150 / 1000 = 0.15, measured from zero and not from the previous tier's 100.
    EXPECT_FLOAT_EQ(row->valueSlider->Value(), 0.15f);
    EXPECT_EQ(row->reward->text, "50");
    EXPECT_FALSE(row->claimButton->interactable);
    // One star is lit for each claimed tier, so the count equals currentTier.
    EXPECT_EQ(LitStars("merges"), 2);
    const auto& events = AnalyticsManager::Events(ctx);
    ASSERT_GE(events.size(), 2u);
    // The level in the event is the tier number after the claim: claiming tier 0 logs Level_1.
    // Reading from the end of the list keeps the check independent of events logged earlier.
    EXPECT_EQ(events[events.size() - 2], "Achievement:merges:Level_1");
    EXPECT_EQ(events.back(), "Achievement:merges:Level_2");
}

TEST_F(Achievements, LastTierCompletesAndClaimsNoMore) {
    stats->SetStat("zones", 500);
    // 500 covers all three requirements, 5, 25 and 100, so three claims in a row succeed without
    // another change to the statistic.
    for (int i = 0; i < 3; ++i) manager->Claim("zones");
    AchievementSlot* row = Row("zones");
    EXPECT_TRUE(Ach("zones").IsMax());
    EXPECT_EQ(row->current->text, "Completed");
    EXPECT_EQ(row->reward->text, "Max");
    EXPECT_EQ(row->reward->color, row->activeColor);
    EXPECT_FLOAT_EQ(row->valueSlider->Value(), 1);
    EXPECT_TRUE(row->rewardObject->ActiveSelf());
    EXPECT_FALSE(row->claimButton->interactable);
    EXPECT_EQ(LitStars("zones"), 3);
    const double gems = currency->CurrentDiamonds();
    // The 10 held at the start plus all three rewards make 120.
    EXPECT_EQ(gems, 10 + 10 + 25 + 75);
    const size_t events = AnalyticsManager::Events(ctx).size();
    // A claim can come through the manager or through the row's button handler. Once the last tier
    // is taken, neither may pay, raise the tier or log an event.
    manager->Claim("zones");
    row->Claim();
    EXPECT_EQ(currency->CurrentDiamonds(), gems);
    EXPECT_EQ(Ach("zones").currentTier, 3);
    EXPECT_EQ(AnalyticsManager::Events(ctx).size(), events);
}

TEST_F(Achievements, ATierThatIsNotReachedPaysNothing) {
    // 9 is one short of the first requirement. The unknown id on the next line but one must be
    // ignored as quietly as the early claim.
    stats->SetStat("merges", 9);
    manager->Claim("merges");
    manager->Claim("noSuchGoal");
    EXPECT_EQ(Ach("merges").currentTier, 0);
    EXPECT_EQ(currency->CurrentDiamonds(), 10);
    EXPECT_TRUE(AnalyticsManager::Events(ctx).empty());
}

TEST_F(Achievements, BadgeFollowsReadyRewardsWhileTheScreenIsClosed) {
    EXPECT_FALSE(manager->notification->ActiveSelf());
    // 9 of 10 leaves the badge dark. The next step reaches the requirement and lights it through
    // the statistic's event, with no call to Refresh.
    stats->IncrementStat("merges", 9);
    EXPECT_FALSE(manager->notification->ActiveSelf());
    stats->IncrementStat("merges", 1);
    EXPECT_TRUE(manager->notification->ActiveSelf());
    EXPECT_TRUE(manager->GetAchievementReady());
    stats->SetStat("zones", 5);
    EXPECT_EQ(manager->ReadyCount(), 2);
    // Merges now stands at 10 of 100 and is no longer ready, but zones at 5 of 5 still is, so the
    // badge stays until that is claimed too.
    manager->Claim("merges");
    EXPECT_TRUE(manager->notification->ActiveSelf());
    manager->Claim("zones");
    EXPECT_FALSE(manager->notification->ActiveSelf());
    // The closed screen's rows wait for it to open before they are refreshed.
    stats->SetStat("merges", 100);
    // The text still dates from the claim, when the statistic was 10, although it is 100 by now.
    EXPECT_EQ(Row("merges")->current->text, "10/100");
    manager->OpenScreen();
    EXPECT_EQ(Row("merges")->current->text, "Collect Reward");
}

TEST_F(Achievements, HiddenRowsCanBeShownAgain) {
    manager->SetAchievementShown("zones", false);
    // Hiding switches the row's node off and keeps the row, so SlotFor still finds it and it can
    // be switched on again.
    EXPECT_FALSE(Row("zones")->GetNode().ActiveSelf());
    EXPECT_TRUE(Row("merges")->GetNode().ActiveSelf());
    manager->SetAchievementShown("zones", true);
    EXPECT_TRUE(Row("zones")->GetNode().ActiveSelf());
}

TEST_F(Achievements, TiersSurviveSaveAndLoadWithoutDuplicatingRows) {
    stats->SetStat("merges", 150);
    manager->Claim("merges");
    manager->Claim("merges");
    stats->SetStat("zones", 5);
    manager->Claim("zones");
    SaveDictionary saved;
    // Both components write into one dictionary. Their prefixes, ach and stat_, keep the entries
    // for the same id apart.
    manager->Save(saved);
    stats->Save(saved);
    // Tiers are stored as int32_t, unlike the statistics, which are doubles; std::get throws if
    // the stored type is another one.
    EXPECT_EQ(std::get<int32_t>(saved.at("achmerges")), 2);
    EXPECT_EQ(std::get<int32_t>(saved.at("achzones")), 1);

    // The same manager loaded again keeps its two rows.
    manager->Load(SaveDataWrapper(&saved));
    EXPECT_EQ(manager->achievementSlots.size(), 2u);
    // Counting the parent's children as well as the slots would show old rows left behind in the
    // list.
    EXPECT_EQ(manager->rowParent->ChildCount(), 2u);

    // A fresh game read from the file.
    GameContext other;
    Node* managers = other.GetScene().CreateNode("Managers");
    auto* s2 = managers->AddChild("StatTracker")->AddComponent<StatTracker>();
    s2->ids = stats->ids;
    // The statistics are read before the manager, so the rows built by its Load can show 150/1k at
    // once.
    s2->Load(SaveDataWrapper(&saved));
    auto* m2 = managers->AddChild("AchievementManager")->AddComponent<AchievementManager>();
    m2->achievements = {MakeAchievement("merges", {10, 100, 1000}, {5, 15, 50}),
                        MakeAchievement("zones", {5, 25, 100}, {10, 25, 75})};
    m2->rowParent = other.GetScene().CreateNode("List");
    m2->rowTemplate = [](Node* parent) { return AchievementSlot::Create(parent, "Row"); };
    m2->Load(SaveDataWrapper(&saved));
    EXPECT_EQ(m2->Find("merges")->currentTier, 2);
    EXPECT_EQ(m2->Find("zones")->currentTier, 1);
    EXPECT_EQ(m2->SlotFor("merges")->current->text, "150/1k");
    // MakeAchievement gives every record the same wording, so zones also speaks of monsters; 25 is
    // its requirement at tier 1.
    EXPECT_EQ(m2->SlotFor("zones")->description->text, "Merge 25 monsters");

    // A damaged tier in the file stays within the tiers there are.
    SaveDictionary damaged{{"achmerges", int32_t{99}}, {"achzones", int32_t{-4}}};
    m2->Load(SaveDataWrapper(&damaged));
    // 99 is held at 3, the finished state with three tiers, and -4 is raised to 0.
    EXPECT_EQ(m2->Find("merges")->currentTier, 3);
    EXPECT_EQ(m2->Find("zones")->currentTier, 0);
}

// --- Content ---------------------------------------------------------------------------------

TEST(EconomyContentFiles, ShippedContentLoadsAndEveryWrittenStatisticExists) {
    EconomyContent content;
    std::string error;
    ASSERT_TRUE(LoadEconomyContent(LAIRKEEP_CONTENT_DIR, content, error)) << error;
    // Every statistic some part of the game writes.
    for (const char* id :
         {"merges", "goldEarned", "goldSpent", "upgrades", "boosts", "superBoosts", "adsWatched", "zones",
          "killHunters", "cured", "infectGames", "infectHiscore", "timePlayed"})
        EXPECT_NE(std::find(content.statIds.begin(), content.statIds.end(), id), content.statIds.end()) << id;
    EXPECT_GE(content.achievements.size(), 8u);
    std::set<std::string> stats(content.statIds.begin(), content.statIds.end());
    for (const auto& a : content.achievements) {
        // An achievement has no separate field for its statistic: its id names both, so an
        // unlisted id could never make progress.
        EXPECT_TRUE(stats.count(a.id)) << a.id;
        EXPECT_EQ(a.tierRequirements.size(), 3u) << a.id;
        EXPECT_TRUE(HasSprite(a.icon)) << a.id;
    }
}

// One broken pair of files: the text of both, and the part of the error message that has to point
// at the fault.
struct BadContent {
    const char* what;
    std::string stats;
    std::string achievements;
    const char* mustName;
};

TEST(EconomyContentFiles, BadFilesNameTheFileAndTheField) {
    const std::string okStats = R"({"ids": ["merges", "zones"]})";
    // Wraps one or more comma-separated records in the outer object the reader expects.
    auto one = [](const std::string& body) { return R"({"achievements": [)" + body + "]}"; };
    const std::string good =
        R"({"id": "merges", "format": "Merge {0}", "tierRequirements": [1, 2, 3], "tierRewards": [1, 2, 3], "icon": "paw"})";
    // Returns the good record with the first match of from replaced. The text has to occur in it,
    // as replace throws when find gives npos. "[1, 2, 3]" therefore changes the requirements,
    // which come first; the rewards are reached by including the icon key that follows them.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return one(s);
    };
    // Each case breaks one thing and leaves the other file good, so the message can only be about
    // that. Indices count from 0: in [1, 3, 2] the blame falls on entry 2, the one that drops, and
    // of two equal ids on the second.
    const std::vector<BadContent> cases = {
        {"no ids", R"({"names": []})", one(good), "stats.json: ids"},
        {"id not a text", R"({"ids": ["merges", 4]})", one(good), "stats.json: ids[1]"},
        {"id twice", R"({"ids": ["merges", "merges"]})", one(good), "stats.json: ids[1]"},
        {"no list", okStats, R"({"goals": []})", "achievements.json: achievements"},
        {"unknown statistic", okStats, with("\"merges\"", "\"dragons\""), "achievements[0].id"},
        {"no argument", okStats, with("Merge {0}", "Merge lots"), "achievements[0].format"},
        {"two tiers", okStats, with("[1, 2, 3]", "[1, 2]"), "achievements[0].tierRequirements"},
        {"falling tiers", okStats, with("[1, 2, 3]", "[1, 3, 2]"), "achievements[0].tierRequirements[2]"},
        {"zero requirement", okStats, with("[1, 2, 3]", "[0, 2, 3]"), "achievements[0].tierRequirements[0]"},
        {"fractional gems", okStats, with("[1, 2, 3], \"icon\"", "[1, 2.5, 3], \"icon\""),
         "achievements[0].tierRewards[1]"},
        {"unknown icon", okStats, with("\"paw\"", "\"unicorn\""), "achievements[0].icon"},
        {"missing format", okStats, with("\"format\": \"Merge {0}\", ", ""), "achievements[0].format"},
        {"twice", okStats, one(good + ", " + good), "achievements[1].id"},
    };
    for (const auto& c : cases) {
        // With exceptions turned off, parse returns a discarded value for malformed text. The
        // asserts below rule that out, so the failure comes from the reader's own checks.
        json s = json::parse(c.stats, nullptr, false), a = json::parse(c.achievements, nullptr, false);
        ASSERT_FALSE(s.is_discarded()) << c.what;
        ASSERT_FALSE(a.is_discarded()) << c.what;
        EconomyContent out;
        std::string error;
        EXPECT_FALSE(ReadEconomyContent(s, a, out, error)) << c.what;
        EXPECT_NE(error.find(c.mustName), std::string::npos) << c.what << ": " << error;
    }
}

TEST(EconomyContentFiles, MissingFolderNamesTheFile) {
    EconomyContent out;
    std::string error;
    EXPECT_FALSE(LoadEconomyContent("/nonexistent-lairkeep", out, error));
    EXPECT_NE(error.find("stats.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace lk
