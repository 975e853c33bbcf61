/*
 * Checks the upgrades at three depths: the bare price and effect formulas, the reading of
 * upgrades.json, and a small scene in which upgrades are bought, saved, loaded and shown. The
 * formula tests call static functions and need no scene. The scene tests share a fixture that
 * builds the economy first and the upgrades on top of it, then records purchases, loaded levels
 * and sounds in lists. A purchase is followed from the gold through the level, the event and the
 * statistic to the row, the badge and the hints, so one changed rule can fail several tests.
 */
#include "engine/data/ContentReader.h"
#include "engine/anim/Animator.h"
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyScene.h"
#include "game/economy/StatTracker.h"
#include "game/economy/UpgradeManager.h"
#include "game/economy/UpgradeScene.h"
#include "game/economy/UpgradeSlot.h"
#include "presentation/Palette.h"
#include "presentation/UIManager.h"
#include "presentation/UiKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace lk {
namespace {

using nlohmann::json;

// Turns a price into whole cents, so that doubles differing by far less than a cent compare equal:
// 40937.90 becomes 4093790. llround sends halves away from zero.
long long Cents(double v) {
    return std::llround(v * 100);
}

TEST(UpgradePrices, MatchTheTableToTheCent) {
    struct Case {
        UpgradeType type;
        int level;
        double price;
    };
    // Levels count from 0, so the price at level 0 is what the first purchase costs. The table
    // holds prices rounded to the cent, which is why both sides go through Cents.
    const Case cases[] = {
        {UpgradeType::SpawnLevel, 0, 2500.00},    {UpgradeType::SpawnLevel, 1, 40937.90},
        {UpgradeType::SpawnLevel, 2, 191632.14},  {UpgradeType::SpawnSpeed, 0, 44816.89},
        {UpgradeType::SpawnSpeed, 1, 137053.06},  {UpgradeType::GemChance, 0, 149612.73},
        {UpgradeType::DoubleSpawn, 0, 269274.74}, {UpgradeType::SpawnHigher, 0, 391065.80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " at " << c.level);
        EXPECT_EQ(Cents(UpgradeManager::GetCost(c.type, c.level, 1)), Cents(c.price));
    }
}

TEST(UpgradePrices, FollowTheCostMultiplierAndTheGrowth) {
    // The fourth argument scales the price: 2500 at level 0 times 2.0 gives 5000.
    EXPECT_EQ(UpgradeManager::GetCost(UpgradeType::SpawnLevel, 0, 1, 2.0), 5000);
    // An enum value outside the known kinds still gets a price: 1500 is 1000 times the multiplier
    // of 1.5.
    EXPECT_EQ(UpgradeManager::GetCost(static_cast<UpgradeType>(9), 3, 1, 1.5), 1500);  // an unknown kind
    // 1.265625 is 1.125 squared, which a double holds exactly, so the comparison needs no
    // tolerance.
    EXPECT_EQ(UpgradeManager::GetPowMult(2), 1.265625);
    EXPECT_EQ(UpgradeManager::GetPowMult(5, 1.0f), 1);  // no growth at or below 1
    // Each type's price must rise strictly at every step from level 0 up to level 40; two equal
    // neighbours would already fail.
    for (int t = 0; t < UpgradeManager::kTypeCount; ++t)
        for (int l = 0; l < 40; ++l) {
            const auto type = static_cast<UpgradeType>(t);
            EXPECT_LT(UpgradeManager::GetCost(type, l, 1), UpgradeManager::GetCost(type, l + 1, 1))
                << t << " " << l;
        }
}

TEST(UpgradeEffects, AtEachLevel) {
    struct Case {
        UpgradeType type;
        int level;
        double effect;
    };
    // The comparison is exact, so expected values are written as the arithmetic that yields the
    // same double: 3 * 0.2 is 0.6000000000000001, not 0.6. Spawn speed starts at 6 seconds and
    // loses 0.1 per level, so here a smaller effect is the better one.
    const Case cases[] = {
        {UpgradeType::SpawnLevel, 4, 4},
        {UpgradeType::SpawnSpeed, 0, 6},
        {UpgradeType::SpawnSpeed, 1, static_cast<double>(5.9f)},  // worked out in single precision
        {UpgradeType::SpawnSpeed, UpgradeManager::kMaxSpawnSpeedLevel, static_cast<double>(6.0f - 5.9f)},
        {UpgradeType::GemChance, 3, 0.375},
        {UpgradeType::DoubleSpawn, 3, 3 * 0.2},
        {UpgradeType::SpawnHigher, 7, 7 * 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " at " << c.level);
        EXPECT_EQ(UpgradeManager::GetEffectAtLevel(c.type, c.level), c.effect);
    }
    // The highest spawn-speed level still leaves a spawn timer above zero.
    EXPECT_GT(UpgradeManager::GetEffectAtLevel(UpgradeType::SpawnSpeed, UpgradeManager::kMaxSpawnSpeedLevel),
              0);
}

TEST(UpgradeEffects, DescriptionsShowThreeDecimalsAtMost) {
    // 5.9f widened to double is about 5.9000001; rounding to thousandths brings back a plain 5.9.
    EXPECT_EQ(Upgrade::RoundedEffect(static_cast<double>(5.9f)), 5.9);
    EXPECT_EQ(Upgrade::RoundedEffect(0.6000000000000001), 0.6);
    EXPECT_EQ(Upgrade::RoundedEffect(0.0625), 0.062);  // a half goes to the even thousandth
    // 187.5 thousandths goes up to 188, where 62.5 above went down to 62. Both inputs are exact in
    // binary, so they are true halves and show the tie rule.
    EXPECT_EQ(Upgrade::RoundedEffect(0.1875), 0.188);
}

// Reads the content file the game ships with. It uses EXPECT because gtest's ASSERT macros can't
// be used in a function that returns a value, so after a failed read the caller goes on with
// whatever root holds.
json Shipped() {
    json root;
    std::string error;
    EXPECT_TRUE(ContentReader::LoadFile(std::string(LAIRKEEP_CONTENT_DIR) + "/upgrades.json", root, error))
        << error;
    return root;
}

TEST(UpgradeContentFile, TheShippedFileHasAllFiveInTypeOrder) {
    UpgradeContent content;
    std::string error;
    ASSERT_TRUE(ReadUpgradeContent(Shipped(), content, error)) << error;
    // This stops the test on a wrong count, because the lines below index the entries without a
    // check.
    ASSERT_EQ(content.upgrades.size(), 5u);
    // Position in the file must equal the enum value. The damage cases of the next test lean on
    // this order too: entry 1 is the spawn speed and entry 3 the double spawn.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<int>(content.upgrades[i].type), i);
    EXPECT_LE(content.upgrades[1].maxLevel, UpgradeManager::kMaxSpawnSpeedLevel);
}

TEST(UpgradeContentFile, ABadFileNamesTheFieldAtFault) {
    struct Case {
        const char* what;
        std::function<void(json&)> damage;
        const char* field;
    };
    // Each case breaks one thing and gives the text the error must contain. A spawn speed maximum
    // of 60 is refused because 6 seconds less 60 steps of 0.1 leaves no time at all. With entry 4
    // turned into a second GemChance, the later entry is blamed, not entry 2. An absent upgrade
    // has no index to point at, so its type is named instead.
    const Case cases[] = {
        {"spawn speed to zero", [](json& j) { j["upgrades"][1]["maxLevel"] = 60; }, "upgrades[1].maxLevel"},
        {"no levels", [](json& j) { j["upgrades"][2]["maxLevel"] = 0; }, "upgrades[2].maxLevel"},
        {"unknown type", [](json& j) { j["upgrades"][0]["type"] = "Faster"; }, "upgrades[0].type"},
        {"twice", [](json& j) { j["upgrades"][4]["type"] = "GemChance"; }, "upgrades[4].type"},
        {"one missing", [](json& j) { j["upgrades"].erase(3); }, "DoubleSpawn"},
        {"no argument", [](json& j) { j["upgrades"][0]["description"] = "Stronger"; },
         "upgrades[0].description"},
        {"no icon", [](json& j) { j["upgrades"][0]["icon"] = "nope"; }, "upgrades[0].icon"},
        {"no title", [](json& j) { j["upgrades"][0].erase("title"); }, "upgrades[0].title"},
        {"no list", [](json& j) { j.erase("upgrades"); }, "upgrades"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is read afresh for each case, so damage from one case can't leak into the next.
        json j = Shipped();
        c.damage(j);
        UpgradeContent content;
        std::string error;
        EXPECT_FALSE(ReadUpgradeContent(j, content, error));
        EXPECT_NE(error.find("upgrades.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

// The upgrades on a small stand-in for the game scene: the counters, the bottom bar's button,
// the screens layer, the economy, and the shipped upgrades, without a board.
class Upgrades : public ::testing::Test {
  protected:
    // The order matters: the economy and the upgrades are built into the bars and the screens
    // layer, so those nodes come first, and the upgrades follow the economy. The listeners are
    // added after LoadDefault, so nothing that call announces ends up in the lists. A failed
    // ASSERT here makes gtest skip the test body, which keeps tests from using null pointers.
    void SetUp() override {
        Scene& scene = ctx.GetScene();
        Node* managers = scene.CreateNode("Managers");
        managers->AddChild("UIManager")->AddComponent<UIManager>();
        Node* canvas = scene.CreateNode("Canvas");
        Node* top = canvas->AddChild("TopBar");
        ui::Counter(top, "Gold", {50, 32, 400, 96}, "coin", palette::Gold);
        ui::Counter(top, "Gems", {550, 32, 300, 96}, "gem", palette::Gem);
        Node* bottom = canvas->AddChild("BottomBar");
        ui::RoundButton(bottom, "upgrades", {80, 1820}, 105, "arrowUp", palette::DuskLight, "Power");
        Node* screens = canvas->AddChild("Screens");
        EconomyContent economy;
        std::string error;
        ASSERT_TRUE(LoadEconomyContent(LAIRKEEP_CONTENT_DIR, economy, error)) << error;
        BuildEconomy(ctx, economy, managers, screens, bottom, top);
        UpgradeContent content;
        ASSERT_TRUE(LoadUpgradeContent(LAIRKEEP_CONTENT_DIR, content, error)) << error;
        manager = BuildUpgrades(ctx, content, managers, screens, bottom, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->LoadDefault();
        currency = CurrencyController::Instance(ctx);
        stats = StatTracker::Instance(ctx);
        ctx.playSound = [this](const std::string& key, float volume) { sounds.emplace_back(key, volume); };
        subs.Add(UpgradeManager::OnUpgrade(ctx),
                 [this](UpgradeType t, double e, int l) { bought.emplace_back(t, e, l); });
        subs.Add(UpgradeManager::OnUpgradeLoaded(ctx),
                 [this](UpgradeType t, double e, int l) { loaded.emplace_back(t, e, l); });
        d.Step(2);
    }
    // Sets the balance by adding the difference, which is negative when the gold goes down. Going
    // through AddCurrency lets the rows and the badge follow at once; tests read them right after
    // this call without a step.
    void SetGold(double g) { currency->AddCurrency(g - currency->CurrentGold(), CurrencyType::Gold); }
    UpgradeSlot* Row(UpgradeType t) { return manager->GetUpgrade(t).slot; }
    Node* Badge() { return d.Find("Canvas/BottomBar/upgrades/Badge"); }
    Node* Hint() { return d.Find("Canvas/BottomBar/upgrades/UpgradeHint"); }
    // Counts how often a sound was played; each match adds the comparison's true as 1.
    int Sounds(const std::string& key) {
        int n = 0;
        for (auto& s : sounds) n += s.first == key;
        return n;
    }

    // The driver must stay above ctx, because members are initialised in declaration order and ctx
    // refers into it.
    TestDriver d{5};
    GameContext& ctx = d.Ctx();
    UpgradeManager* manager = nullptr;
    CurrencyController* currency = nullptr;
    StatTracker* stats = nullptr;
    std::vector<std::pair<std::string, float>> sounds;
    std::vector<std::tuple<UpgradeType, double, int>> bought, loaded;
    // Declared last, so it is destroyed first, before the lists its callbacks write to and before
    // the context.
    Subscriptions subs;
};

TEST_F(Upgrades, BuyingWithExactlyThePriceLeavesNoGold) {
    // The price is read before buying, since Price() follows the current level and would give the
    // next one afterwards.
    const double price = manager->levelUpgrade.Price();
    SetGold(price);
    ASSERT_TRUE(manager->PurchaseUpgrade(UpgradeType::SpawnLevel));
    EXPECT_EQ(currency->CurrentGold(), 0);
    EXPECT_EQ(manager->levelUpgrade.currentLevel, 1);
    ASSERT_EQ(bought.size(), 1u);
    // The event carries the effect and the level after the purchase, not before it: effect 1.0 at
    // level 1.
    EXPECT_EQ(bought[0], std::make_tuple(UpgradeType::SpawnLevel, 1.0, 1));
    EXPECT_EQ(stats->GetStat("upgrades"), 1);
    ASSERT_EQ(Sounds("Purchase"), 1);
    EXPECT_FLOAT_EQ(sounds.back().second, 0.75f);
}

// A refused purchase must leave no trace: the gold, level, event list, statistic and sound are all
// checked, so a side effect placed ahead of the price check would show here.
TEST_F(Upgrades, OneGoldShortChangesNothing) {
    SetGold(manager->speedUpgrade.Price() - 1);
    const double gold = currency->CurrentGold();
    EXPECT_FALSE(manager->PurchaseUpgrade(UpgradeType::SpawnSpeed));
    EXPECT_EQ(currency->CurrentGold(), gold);
    EXPECT_EQ(manager->speedUpgrade.currentLevel, 0);
    EXPECT_TRUE(bought.empty());
    EXPECT_EQ(stats->GetStat("upgrades"), 0);
    EXPECT_EQ(Sounds("Purchase"), 0);
}

TEST_F(Upgrades, TheRowShowsPriceLevelAndEffectAndWhetherItCanBeBought) {
    UpgradeSlot* speed = Row(UpgradeType::SpawnSpeed);
    ASSERT_NE(speed, nullptr);
    SetGold(manager->speedUpgrade.Price());
    EXPECT_EQ(speed->titleText->text, "Faster Spawns");
    // The row counts from 1 while currentLevel counts from 0, so an unbought upgrade reads "Level
    // 1".
    EXPECT_EQ(speed->levelText->text, "Level 1");
    // The row tells what the next level gives, not what the current one does.
    EXPECT_EQ(speed->descriptionText->text, "Next: A new monster every 5.9s");
    EXPECT_EQ(speed->costText->text, CurrencyController::FormatToString(44816.89));
    EXPECT_EQ(speed->costText->color, UpgradeSlot::kAffordable);
    EXPECT_TRUE(speed->button->interactable);

    ASSERT_TRUE(manager->PurchaseUpgrade(UpgradeType::SpawnSpeed));
    EXPECT_EQ(speed->levelText->text, "Level 2");
    // At level 1 the text gives the effect of level 2, 6 - 2 * 0.1 = 5.8, rounded for display.
    EXPECT_EQ(speed->descriptionText->text, "Next: A new monster every 5.8s");
    EXPECT_EQ(speed->costText->color, UpgradeSlot::kUnaffordable);  // the gold went on the first level
    EXPECT_FALSE(speed->button->interactable);
    // This row was not bought from, so it still shows its first level: 1 * 0.125.
    EXPECT_EQ(Row(UpgradeType::GemChance)->descriptionText->text, "Next: 0.125% chance of a gem on a merge");
}

TEST_F(Upgrades, TheLastLevelIsBoughtWithoutTheRowPopAndThenNoMore) {
    // The maximum is lowered and the level set one below it, so that a single purchase reaches the
    // end.
    manager->gemUpgrade.maxLevel = 2;
    manager->gemUpgrade.SetLevel(1);
    UpgradeSlot* row = Row(UpgradeType::GemChance);
    SetGold(1e9);
    const double price = manager->gemUpgrade.Price();
    row->Select();
    EXPECT_EQ(manager->gemUpgrade.currentLevel, 2);
    EXPECT_EQ(currency->CurrentGold(), 1e9 - price);
    EXPECT_EQ(Sounds("Purchase"), 1);
    ASSERT_EQ(bought.size(), 1u);
    // The final purchase still pays, plays its sound and sends its event; just the row's animation
    // is left out.
    EXPECT_NE(row->animator->CurrentState(), "Upgrade");
    EXPECT_EQ(row->costText->text, "MAX");
    // With no next level to show, the text turns to the current effect: 2 * 0.125 = 0.25.
    EXPECT_EQ(row->descriptionText->text, "Fully upgraded: 0.25% chance of a gem on a merge");
    EXPECT_FALSE(row->button->interactable);

    const double gold = currency->CurrentGold();
    // Gold is still plentiful here, so the refusal can come only from the maximum.
    EXPECT_FALSE(manager->PurchaseUpgrade(UpgradeType::GemChance));
    EXPECT_EQ(currency->CurrentGold(), gold);
    EXPECT_EQ(bought.size(), 1u);
    EXPECT_EQ(Sounds("Purchase"), 1);
}

// The counterpart of the test above: a purchase that leaves further levels to buy does play the
// row's animation.
TEST_F(Upgrades, ALevelBelowTheMaximumPopsTheRow) {
    SetGold(1e9);
    UpgradeSlot* row = Row(UpgradeType::DoubleSpawn);
    row->Select();
    EXPECT_EQ(manager->doubleUpgrade.currentLevel, 1);
    EXPECT_EQ(row->animator->CurrentState(), "Upgrade");
}

TEST_F(Upgrades, ASavedLevelAboveTheMaximumLoadsAsTheMaximumButShowsTheSavedNumber) {
    SaveDictionary saved{{"w0_gemLevel", int32_t{250}}};
    manager->gemUpgrade.maxLevel = 200;
    manager->Load(SaveDataWrapper(&saved));
    // The level used for the rules is cut to 200, but the row works from the saved 250: the label
    // adds one to get 251, and the effect is 250 * 0.125 = 31.25, where 200 would give 25.
    EXPECT_EQ(manager->gemUpgrade.currentLevel, 200);
    UpgradeSlot* row = Row(UpgradeType::GemChance);
    EXPECT_EQ(row->levelText->text, "Level 251");
    EXPECT_EQ(row->descriptionText->text, "Fully upgraded: 31.25% chance of a gem on a merge");
    EXPECT_EQ(row->costText->text, "MAX");
}

TEST_F(Upgrades, TheSpawnSpeedNeverReachesAZeroTimer) {
    manager->speedUpgrade.maxLevel = 100;  // more than any content may ask for
    SaveDictionary saved{{"w0_speedLevel", int32_t{80}}};
    manager->Load(SaveDataWrapper(&saved));
    // Even when the content's maximum is too high, the fixed limit holds. Without it, level 80
    // would give 6 - 8 = -2 seconds.
    EXPECT_EQ(manager->speedUpgrade.currentLevel, UpgradeManager::kMaxSpawnSpeedLevel);
    EXPECT_GT(manager->GetEffect(UpgradeType::SpawnSpeed), 0);
}

TEST_F(Upgrades, SavesPerWorldAndLoadsEveryLevelThenAnnouncesThemInTypeOrder) {
    SetGold(1e12);
    // Two rounds bring each type to level 2, and the single purchase after them brings SpawnHigher
    // to 3, which makes 4 * 2 + 3 = 11 levels in all. One type stands apart so that a mix-up of
    // keys would show.
    manager->AutoUpgrade();
    manager->AutoUpgrade();
    manager->PurchaseUpgrade(UpgradeType::SpawnHigher);
    SaveDictionary saved;
    manager->Save(saved);
    EXPECT_EQ(saved, (SaveDictionary{{"w0_spawnLevel", int32_t{2}},
                                     {"w0_speedLevel", int32_t{2}},
                                     {"w0_gemLevel", int32_t{2}},
                                     {"w0_doubleLevel", int32_t{2}},
                                     {"w0_boostLevel", int32_t{3}}}));

    manager->Prestige();
    EXPECT_EQ(manager->TotalLevels(), 0);
    // Prestige announces through the same event as loading, so its entries are cleared before the
    // load is checked.
    loaded.clear();
    manager->Load(SaveDataWrapper(&saved));
    EXPECT_EQ(manager->TotalLevels(), 11);
    ASSERT_EQ(loaded.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const auto type = static_cast<UpgradeType>(i);
        EXPECT_EQ(std::get<0>(loaded[i]), type);
        EXPECT_EQ(std::get<1>(loaded[i]), UpgradeManager::GetEffectAtLevel(type, i == 4 ? 3 : 2));
        EXPECT_EQ(std::get<2>(loaded[i]), i == 4 ? 3 : 2);
    }
}

TEST_F(Upgrades, AutoUpgradeBuysOneLevelOfEachItCanAffordInTypeOrder) {
    // Enough for the first three at level 0, in order, but not the fourth.
    SetGold(2500 + 44816.89 + 149612.74);
    manager->AutoUpgrade();
    ASSERT_EQ(bought.size(), 3u);
    EXPECT_EQ(std::get<0>(bought[0]), UpgradeType::SpawnLevel);
    EXPECT_EQ(std::get<0>(bought[1]), UpgradeType::SpawnSpeed);
    EXPECT_EQ(std::get<0>(bought[2]), UpgradeType::GemChance);
    EXPECT_EQ(manager->TotalLevels(), 3);
}

TEST_F(Upgrades, PrestigeSetsEveryLevelBackAndAnnouncesIt) {
    SetGold(1e12);
    manager->AutoUpgrade();
    loaded.clear();
    manager->Prestige();
    EXPECT_EQ(manager->TotalLevels(), 0);
    ASSERT_EQ(loaded.size(), 5u);
    // The reset is announced with the effect of level 0, here the full 6 seconds, so listeners can
    // return to their starting values.
    EXPECT_EQ(loaded[1], std::make_tuple(UpgradeType::SpawnSpeed, 6.0, 0));
    EXPECT_EQ(Row(UpgradeType::SpawnLevel)->levelText->text, "Level 1");
}

TEST_F(Upgrades, TheBadgeFollowsWhatIsAffordableAndTheHintsOnlyTheFirstTime) {
    ASSERT_NE(Badge(), nullptr);
    ASSERT_NE(Hint(), nullptr);
    EXPECT_FALSE(Badge()->ActiveSelf());  // 100 gold buys nothing
    EXPECT_FALSE(Hint()->ActiveSelf());
    // 2500 is exactly the cheapest first price, so the badge has to light at equality.
    SetGold(2500);
    EXPECT_TRUE(Badge()->ActiveSelf());
    EXPECT_TRUE(Hint()->ActiveSelf());
    EXPECT_TRUE(d.Find("Canvas/Screens/Upgrades/Card/Body/FirstUpgradeHint")->ActiveSelf());

    ASSERT_TRUE(manager->PurchaseUpgrade(UpgradeType::SpawnLevel));
    EXPECT_FALSE(Badge()->ActiveSelf());
    SetGold(1e9);
    EXPECT_TRUE(Badge()->ActiveSelf());
    EXPECT_FALSE(Hint()->ActiveSelf());  // an upgrade was bought once: no more hints

    // A maximal upgrade whose next price the gold covers keeps the badge on.
    SetGold(0);
    // The maximal upgrade's next price, 40937.90, is below the 44816.89 of the cheapest other one,
    // so it alone can account for the badge here.
    manager->levelUpgrade.maxLevel = 1;
    manager->levelUpgrade.SetLevel(1);
    SetGold(manager->levelUpgrade.Price());
    EXPECT_TRUE(manager->levelUpgrade.IsMaxLevel());
    EXPECT_TRUE(Badge()->ActiveSelf());
}

TEST_F(Upgrades, TheHintsStayAwayOnceTheStatisticSaysAnUpgradeWasBought) {
    // No upgrade has a level here, so the hints must go by the lifetime statistic and not by the
    // current levels.
    stats->SetStat("upgrades", 4);  // bought before a prestige
    SetGold(1e6);
    EXPECT_TRUE(Badge()->ActiveSelf());
    EXPECT_FALSE(Hint()->ActiveSelf());
}

TEST_F(Upgrades, TheBottomBarButtonOpensTheScreenAndItsRowBuysThroughThePointer) {
    SetGold(3000);
    ASSERT_TRUE(d.Click("Canvas/BottomBar/upgrades"));
    Node* screen = d.Find("Canvas/Screens/Upgrades");
    ASSERT_TRUE(screen->ActiveSelf());
    EXPECT_FALSE(UIManager::Instance(ctx)->IsScreenClear());
    d.Advance(0.4f);
    ASSERT_TRUE(d.Click("Canvas/Screens/Upgrades/Card/Body/Rows/SpawnLevel/Buy"));
    EXPECT_EQ(manager->levelUpgrade.currentLevel, 1);
    EXPECT_EQ(currency->CurrentGold(), 500);
    // The speed row was out of reach: its press buys nothing.
    ASSERT_TRUE(d.Click("Canvas/Screens/Upgrades/Card/Body/Rows/SpawnSpeed/Buy"));
    EXPECT_EQ(manager->speedUpgrade.currentLevel, 0);
    d.Back();
    d.Advance(0.3f);
    EXPECT_FALSE(screen->ActiveSelf());
}

}  // namespace
}  // namespace lk
