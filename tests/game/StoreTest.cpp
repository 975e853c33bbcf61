/*
 * Checks the shipped store file, the errors its reader gives for spoiled copies of it, and the
 * buying of an item with gems. The content tests pass JSON to ReadStoreContent with GameReceiver
 * as the judge of which reward actions exist. The purchase tests build a store of one item in a
 * scene: Purchase opens the popup for an item id, and CompletePurchase then checks the balance,
 * takes the gems and runs the rewards. Sounds and rewards go into lists through hooks, so a test
 * can see what happened and in what order.
 */
#include "ShippedContent.h"
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/Bindings.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/GemStore.h"
#include "game/rewards/StoreData.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lk {
namespace {

using nlohmann::json;

// Given to the reader as its test for a reward's action name, so a name that no game binding
// carries makes the file fail to read.
bool GameReceiver(const std::string& name) {
    return Bindings::Game().Has(name);
}

TEST(StoreContent, ShipsEightItemsOrMoreAllForGemsWithRealReceivers) {
    StoreContent c;
    std::string error;
    ASSERT_TRUE(ReadStoreContent(ShippedContent("store.json"), c, error, GameReceiver, 3)) << error;
    size_t items = 0;
    bool chest = false, gold = false, bonus = false, boost = false;
    for (const StoreCategoryData& cat : c.categories)
        for (const StoreOptionData& o : cat.storeOptions) {
            ++items;
            EXPECT_GT(o.gemCost, 0) << o.optionID;
            EXPECT_FALSE(o.purchaseEvent.empty()) << o.optionID;
            for (const StoreReward& r : o.purchaseEvent) {
                chest |= r.action == "ChestManager.OpenChest";
                gold |= r.action == "GameManager.AddHoursOfIncome";
                // rfind with start 0 can match only at the very beginning, so this tests a prefix:
                // any method of BonusManager counts, while the two actions above must match whole.
                bonus |= r.action.rfind("BonusManager.", 0) == 0;
                boost |= r.action.rfind("BoostManager.", 0) == 0;
            }
        }
    EXPECT_GE(items, 8u);
    EXPECT_TRUE(chest && gold && bonus && boost);
    // The offer is taken by buying it.
    bool claims = false;
    for (const StoreReward& r : c.offer.option.purchaseEvent)
        claims |= r.action == "LimitedTimeOffer.SetOfferClaimed";
    EXPECT_TRUE(claims);
}

TEST(StoreContent, BadFilesNameTheFileAndTheField) {
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* error;
    };
    // Returns a reference into the caller's document, so a case that writes through it spoils that
    // document. It picks the first item of the second category.
    auto item = [](json& j) -> json& { return j["categories"][1]["storeOptions"][0]; };
    const std::vector<Case> cases = {
        {"no categories", [](json& j) { j["categories"] = json::array(); },
         "store.json: categories: needs at least"},
        {"a free item", [&](json& j) { item(j)["gemCost"] = 0; }, "storeOptions[0].gemCost"},
        {"a price past the bound", [&](json& j) { item(j)["gemCost"] = 2000000; }, "storeOptions[0].gemCost"},
        {"a negative magnitude", [&](json& j) { item(j)["magnitude"] = -1; }, "storeOptions[0].magnitude"},
        {"an unknown picture", [&](json& j) { item(j)["displayImage"] = "nope"; }, "displayImage"},
        {"an unknown receiver",
         [](json& j) { j["categories"][1]["purchaseEvent"][0]["action"] = "Bank.Pay"; },
         "categories[1].purchaseEvent[0].action"},
        {"a chest that does not exist",
         [](json& j) { j["categories"][0]["storeOptions"][2]["magnitude"] = 7; },
         "categories[0].storeOptions[2]"},
        {"an id used twice",
         [&](json& j) { item(j)["optionID"] = j["categories"][0]["storeOptions"][0]["optionID"]; },
         "used twice"},
        {"an unknown format", [&](json& j) { item(j)["description"]["formatCallback"] = "money"; },
         "formatCallback"},
        {"a text too wide", [&](json& j) { item(j)["description"]["displayText"] = "{0:>99999}"; },
         "displayText"},
        {"an item without a reward",
         [](json& j) { j["categories"][2]["storeOptions"][0].erase("purchaseEvent"); },
         "categories[2].storeOptions[0].purchaseEvent"},
        {"no offer", [](json& j) { j.erase("offer"); }, "store.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy is read for each case; spoiling a shared one would let an earlier fault
        // answer for a later one.
        json j = ShippedContent("store.json");
        c.spoil(j);
        StoreContent out;
        std::string error;
        EXPECT_FALSE(ReadStoreContent(j, out, error, GameReceiver, 3));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The file name must open the message, while the field may stand anywhere in it.
        EXPECT_EQ(error.rfind("store.json", 0), 0u) << error;
    }
}

// A store with one item of 50 gems that records what its reward receives.
class StorePurchase : public ::testing::Test {
  protected:
    void SetUp() override {
        d.Ctx().playSound = [this](const std::string& key, float) { sounds.push_back(key); };
        Node* managers = d.Ctx().GetScene().CreateNode("Managers");
        cc = managers->AddChild("CurrencyController")->AddComponent<CurrencyController>();
        store = managers->AddChild("GemStore")->AddComponent<GemStore>();
        Node* screens = d.Ctx().GetScene().CreateNode("Screens");
        // The popup and its button are made here and handed to the store, which opens the one and
        // makes the other usable or not by the balance.
        ui::CardScreen popup = ui::Card(screens, "Popup", "Buy", {800, 900});
        store->purchasePopup = popup.screen;
        store->popupPurchase = ui::PillButton(popup.body, "Confirm", {0, 300}, {400, 120}, "Buy!",
                                              colors::White, [this] { store->CompletePurchase(); });
        StoreOptionData o;
        o.optionID = "pack";
        o.optionName = "Pack";
        o.displayText = "{0} gold";
        o.format = StoreFormat::Number;
        o.gemCost = 50;
        o.magnitude = 7;
        // The flag chooses the value a reward gets: false passes on the item's magnitude, here 7,
        // and true passes the fixed number beside it, here 2.
        o.purchaseEvent = {{"Test.Reward", false, 0}, {"Test.Fixed", true, 2}};
        // The callback turns the magnitude into the text for {0}, so 7 reads as 700 gold, while
        // the reward still receives 7.
        store->AddOption(o, nullptr, [](int m) { return std::to_string(m * 100); });
        store->runReward = [this](const StoreReward& r, float v) {
            rewards.push_back(r.action + "=" + std::to_string(int(v)));
        };
        d.Step(1);
    }
    // Adds the difference to the present balance, so from 60 a call with 40 adds -20.
    void SetGems(double g) { cc->AddCurrency(g - cc->CurrentDiamonds(), CurrencyType::Diamonds); }
    bool Has(const std::string& key) const {
        return std::find(sounds.begin(), sounds.end(), key) != sounds.end();
    }
    TestDriver d;
    CurrencyController* cc = nullptr;
    GemStore* store = nullptr;
    std::vector<std::string> sounds, rewards;
};

TEST_F(StorePurchase, FiftyWithFortyNineOpensThePopupWithBuyUnusable) {
    SetGems(49);
    store->Purchase("pack");
    EXPECT_TRUE(store->purchasePopup->IsOpen());
    EXPECT_FALSE(store->popupPurchase->interactable);
    // Called directly, past the disabled button, to show that CompletePurchase checks the price
    // itself and does not rely on interactable.
    store->CompletePurchase();
    EXPECT_TRUE(rewards.empty());
    EXPECT_EQ(cc->CurrentDiamonds(), 49);
    EXPECT_TRUE(Has("Negative"));
    EXPECT_FALSE(Has("Bonus"));
}

TEST_F(StorePurchase, FiftyWithSixtyRewardsOnceAndLeavesTen) {
    SetGems(60);
    store->Purchase("pack");
    EXPECT_EQ(store->allOptions["pack"].GetDescription(), "700 gold");
    ASSERT_TRUE(store->popupPurchase->interactable);
    d.Advance(0.5f);  // the popup's opening
    d.Click(&store->popupPurchase->GetNode());
    EXPECT_EQ(rewards, (std::vector<std::string>{"Test.Reward=7", "Test.Fixed=2"}));
    EXPECT_EQ(cc->CurrentDiamonds(), 10);
    EXPECT_EQ(GemStore::Statics(d.Ctx()).storePurchases, 1);
    EXPECT_TRUE(Has("Bonus"));
    // The pending purchase is done: the button again buys nothing more.
    store->CompletePurchase();
    EXPECT_EQ(rewards.size(), 2u);
    EXPECT_EQ(cc->CurrentDiamonds(), 10);
}

TEST_F(StorePurchase, TheBalanceCountsAtThePressNotWhenThePopupOpened) {
    SetGems(60);
    store->Purchase("pack");
    SetGems(40);  // spent elsewhere while the popup stood open
    // Forgets what was played up to here, so the checks below hear only the press.
    sounds.clear();
    store->CompletePurchase();
    EXPECT_TRUE(rewards.empty());
    EXPECT_EQ(cc->CurrentDiamonds(), 40);
    EXPECT_TRUE(Has("Negative"));
    EXPECT_FALSE(Has("Bonus"));
    EXPECT_EQ(GemStore::Statics(d.Ctx()).storePurchases, 0);
    EXPECT_EQ(GemStore::Statics(d.Ctx()).refusedPurchases, 1);
}

TEST_F(StorePurchase, UnknownIdsAndSecondRowsOfAnIdDoNothing) {
    SetGems(100);
    store->Purchase("nope");
    EXPECT_FALSE(store->purchasePopup->IsOpen());
    StoreOptionData again;
    again.optionID = "pack";
    again.gemCost = 1;
    // The first row with an id keeps its place: the second is refused with false, and the price
    // stays 50 rather than 1.
    EXPECT_FALSE(store->AddOption(again, nullptr, {}));
    EXPECT_EQ(store->allOptions["pack"].data.gemCost, 50);
}

}  // namespace
}  // namespace lk
