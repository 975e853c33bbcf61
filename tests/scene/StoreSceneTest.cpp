/*
 * Drives the gem store, its limited offer and its code popup inside a whole running game, with
 * clicks, drags, typed keys and a stepped clock. The fixture loads the content, finds or builds
 * the store, puts in one test code and resets the offer and the codes to a new game. Tests mostly
 * open screens with Press, which also waits for them, then check the balance, the toast, the
 * sounds and which panels stand. A state right after a click differs from the one after d.Advance,
 * so the order of those calls matters.
 */
#include "BoardFixture.h"
#include "Shots.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Keys.h"
#include "game/Bindings.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/CheatCodes.h"
#include "game/rewards/ChestScene.h"
#include "game/rewards/CurrencyBlast.h"
#include "game/rewards/GemStore.h"
#include "game/rewards/LimitedTimeOffer.h"
#include "game/rewards/StoreScene.h"
#include "presentation/ScrollView.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "services/notifications/NotificationDisplay.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

// The whole game, then the store built on top of it as the game builds it, with codes of its own
// so the shipped ones stay secret.
class StoreScene : public BoardFixture {
  protected:
    // The chests are loaded before the store because the store loader is given their number. A
    // failed ASSERT here ends SetUp and keeps the test body from running, so the tests use these
    // buttons without checking them first.
    void SetUp() override {
        BoardFixture::SetUp();
        std::string error;
        ChestContent chests;
        ASSERT_TRUE(LoadChestContent(LAIRKEEP_CONTENT_DIR, chests, error)) << error;
        StoreContent store;
        ASSERT_TRUE(
            LoadStoreContent(LAIRKEEP_CONTENT_DIR, static_cast<int>(chests.chests.size()), store, error))
            << error;
        CodeContent codes;
        codes.rounds = 2;
        CodeEntry gems;
        gems.id = "testGems";
        gems.salt = "scene-test-salt";
        // The entry holds the salted hash of the folded code, not its text. The salt and round
        // count used here must be the ones the check uses, or the right code would not match.
        gems.hash = HashCode(gems.salt, FoldCode(kCode), codes.rounds);
        gems.action = "CurrencyBlast.AddGems";
        gems.value = 25;
        codes.codes.push_back(gems);
        Node* canvas = d.Find("Canvas");
        StoreSceneRefs refs{d.Find("Managers"), canvas->FindChild("Screens"), canvas->FindChild("BottomBar"),
                            d.Find("Canvas/TopBar/Gems/Icon")};
        // Once the game builds its store itself, the test takes that one.
        if (!GemStore::Instance(d.Ctx())) BuildStore(d.Ctx(), refs, store, codes, chests);
        parts = FindStoreParts(d.Ctx());
        ASSERT_NE(parts.shopButton, nullptr);
        ASSERT_NE(parts.codesButton, nullptr);
        ASSERT_NE(parts.offerBuyButton, nullptr);
        ASSERT_NE(parts.submitButton, nullptr);
        // Set here as well as passed to BuildStore: when the game has already built its store,
        // that call is skipped and this is what puts the test code in. The rounds go along, since
        // the hash was made with 2.
        parts.codes->cheatCodes = codes.codes;
        parts.codes->rounds = codes.rounds;
        // The game loads its save after building; this store came later, so it starts a new game.
        parts.offer->LoadDefault();
        parts.codes->LoadDefault();
        cc = CurrencyController::Instance(d.Ctx());
        d.Step(2);
    }
    // Reaches the target by adding the difference, which may be negative: from 100, SetGems(59)
    // adds -41.
    void SetGems(double g) {
        cc->AddCurrency(g - cc->CurrentDiamonds(), CurrencyType::Diamonds);
        d.Step(1);
    }
    void Press(Button* b) {
        ASSERT_NE(b, nullptr);
        d.Click(&b->GetNode());
        d.Advance(0.4f);  // the screen it opens has opened
    }
    GemStoreSlot* SlotOf(const std::string& id) {
        for (GemStoreSlot* s : parts.store->Slots())
            if (s->id == id) return s;
        return nullptr;
    }
    std::string Toast() { return NotificationDisplay::Instance(d.Ctx())->displayText->text; }
    void OpenCodes() {
        Press(parts.shopButton);
        Press(parts.codesButton);
    }
    static constexpr const char* kCode = "Lair Test";
    StoreSceneParts parts;
    CurrencyController* cc = nullptr;
};

TEST_F(StoreScene, ShopButtonOpensTheStoreWithTheOfferAndItsBadge) {
    Node* badge = parts.offer->notificationObject;
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->ActiveInHierarchy());
    EXPECT_EQ(parts.offer->notificationCountdown->text, "24h 0m");  // a whole day
    // One second on, 86399 s remain, which is 23h 59m 59s; the text drops the seconds instead of
    // rounding up.
    d.Advance(1);
    EXPECT_EQ(parts.offer->notificationCountdown->text, "23h 59m");
    Press(parts.shopButton);
    EXPECT_TRUE(parts.store->open);
    EXPECT_TRUE(parts.store->storeObject->IsOpen());
    EXPECT_TRUE(parts.offer->offerObject->ActiveInHierarchy());
    EXPECT_FALSE(parts.offer->standardObject->ActiveSelf());
    EXPECT_GE(parts.store->Slots().size(), 8u);
    EXPECT_EQ(SlotOf("chestSilver")->cost->text, "60");
    d.Back();
    d.Advance(0.3f);
    EXPECT_FALSE(parts.store->open);
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
}

TEST_F(StoreScene, BuyingGoldTakesThePriceAndBurstsTheReward) {
    SetGems(200);
    const double gold = cc->CurrentGold();
    Press(parts.shopButton);
    GemStoreSlot* pouch = SlotOf("goldPouch");
    ASSERT_NE(pouch, nullptr);
    // The gold rows sit below the chests: the finger drags the list up to them.
    const Vec2 list = parts.store->scrollView->GetNode().WorldPosition();
    d.PressAt(list + Vec2{0, 250});
    // Twenty moves of 20 units go from offset 250 to offset -150, so the release at -150 adds no
    // movement of its own.
    for (int i = 1; i <= 20; ++i) d.MoveTo(list + Vec2{0, 250 - 20.0f * i});
    d.Step(10);  // held still, so the list does not glide on
    d.ReleaseAt(list + Vec2{0, -150});
    d.Advance(0.5f);
    Press(pouch->buyButton);
    ASSERT_TRUE(parts.store->purchasePopup->IsOpen());
    EXPECT_EQ(parts.store->costText->text, "15");
    EXPECT_NE(parts.store->displayText->text.find("gold"), std::string::npos);
    const int bonus = d.Audio().CountOf("Bonus");
    // A plain click, as Press would let 0.4 s go by and the blast is to be counted while it flies.
    // The price is taken at once: 200 - 15 = 185.
    d.Click(&parts.store->popupPurchase->GetNode());
    EXPECT_EQ(cc->CurrentDiamonds(), 185);
    EXPECT_GT(cc->CurrentGold(), gold);
    EXPECT_GE(CurrencyBlast::Instance(d.Ctx())->FlightCount(), 1u);
    EXPECT_EQ(d.Audio().CountOf("Bonus"), bonus + 1);
    EXPECT_EQ(GemStore::Statics(d.Ctx()).storePurchases, 1);
    d.Advance(0.4f);
    EXPECT_FALSE(parts.store->purchasePopup->IsOpen());
    EXPECT_TRUE(parts.store->open);  // back in the store, for the next purchase
    d.Back();
    d.Advance(0.3f);
    EXPECT_FALSE(parts.store->open);
}

TEST_F(StoreScene, WithoutTheGemsThePopupCannotBuy) {
    // One short of the 60 that chestSilver costs, the highest whole balance that must still be
    // refused.
    SetGems(59);
    Press(parts.shopButton);
    Press(SlotOf("chestSilver")->buyButton);
    EXPECT_FALSE(parts.store->popupPurchase->interactable);
    const int negative = d.Audio().CountOf("Negative");
    // The button is not interactable yet still hears the click: it plays the negative sound and
    // buys nothing. The count is compared with one taken just before, so earlier sounds do not
    // matter.
    d.Click(&parts.store->popupPurchase->GetNode());
    EXPECT_EQ(cc->CurrentDiamonds(), 59);
    EXPECT_EQ(d.Audio().CountOf("Negative"), negative + 1);  // the press is heard
    EXPECT_EQ(GemStore::Statics(d.Ctx()).storePurchases, 0);
}

TEST_F(StoreScene, BuyingTheOfferTakesItAndTheStandardPanelComesBack) {
    SetGems(100);
    Press(parts.shopButton);
    Press(parts.offerBuyButton);
    d.Click(&parts.store->popupPurchase->GetNode());
    EXPECT_EQ(cc->CurrentDiamonds(), 60);
    EXPECT_TRUE(parts.offer->offerClaimed);
    // Its panel still stands until the next tick, but it is not sold twice.
    d.Advance(0.25f);
    // These calls go straight to the store, past the panel and its buttons. The offer took 40 the
    // first time, so a repeat sale would leave 20; a balance of 60 shows that the claimed offer
    // was refused.
    parts.store->Purchase(parts.store->order.front());
    parts.store->CompletePurchase();
    EXPECT_EQ(cc->CurrentDiamonds(), 60);
    EXPECT_EQ(Toast(), "This offer has ended!");
    d.Advance(1);
    EXPECT_FALSE(parts.offer->offerObject->ActiveSelf());
    EXPECT_TRUE(parts.offer->standardObject->ActiveSelf());
    EXPECT_FALSE(parts.offer->notificationObject->ActiveSelf());
}

TEST_F(StoreScene, ACodeTypedKeyByKeyRewardsOnceThenSaysItWasUsed) {
    SetGems(0);
    OpenCodes();
    InputField* field = parts.codes->codeInput;
    ASSERT_TRUE(field->IsFocused());
    EXPECT_FALSE(parts.submitButton->interactable);
    // Outer spaces and letter case do not count: this folds to the same text as kCode.
    d.TypeText("  lair TEST ");
    EXPECT_TRUE(parts.submitButton->interactable);
    d.Click(&parts.submitButton->GetNode());
    EXPECT_EQ(cc->CurrentDiamonds(), 25);
    d.Advance(0.4f);
    EXPECT_FALSE(parts.codes->cheatPopup->IsOpen());
    EXPECT_EQ(parts.codes->usedCodes, (std::vector<std::string>{"testGems"}));

    // The store stayed open under the popup, so its codes button can be pressed without the shop
    // button.
    Press(parts.codesButton);
    ASSERT_TRUE(parts.codes->codeInput->IsFocused());
    const int negative = d.Audio().CountOf("Negative");
    d.TypeText("LAIR TEST");
    d.PressKey(keys::Return);
    EXPECT_EQ(Toast(), "Code has already been applied!");
    EXPECT_EQ(d.Audio().CountOf("Negative"), negative + 1);
    EXPECT_EQ(cc->CurrentDiamonds(), 25);
    EXPECT_TRUE(parts.codes->cheatPopup->IsOpen());
    EXPECT_EQ(field->GetText(), "");
}

TEST_F(StoreScene, TheThreeToastsOfABadCode) {
    OpenCodes();
    struct Case {
        std::string typed;
        const char* toast;
    };
    // Spaces alone count as no code. The space inside a code does count: lairtest does not match
    // kCode.
    for (const Case& c : std::vector<Case>{{"", "Please enter a code!"},
                                           {"   ", "Please enter a code!"},
                                           {"lairtest", "Invalid code! Please try again."}}) {
        SCOPED_TRACE(c.typed);
        d.Advance(0.6f);  // the negative sound may sound again
        const int negative = d.Audio().CountOf("Negative");
        d.Click(&parts.codes->codeInput->GetNode());
        d.TypeText(c.typed);
        d.PressKey(keys::Return);
        EXPECT_EQ(Toast(), c.toast);
        EXPECT_EQ(d.Audio().CountOf("Negative"), negative + 1);
    }
    // The third toast is reached without the field: Submit has to match the code to testGems and
    // find that id among the used ones.
    parts.codes->usedCodes = {"testGems"};
    parts.codes->currentCode = kCode;
    parts.codes->Submit();
    EXPECT_EQ(Toast(), "Code has already been applied!");
}

TEST_F(StoreScene, EscapeInTheFieldEndsTypingAndASecondClosesThePopup) {
    OpenCodes();
    ASSERT_TRUE(parts.codes->codeInput->IsFocused());
    // The focused field takes the first Escape for itself; the popup closes on the key once the
    // field has lost focus.
    d.PressKey(keys::Escape);
    EXPECT_FALSE(parts.codes->codeInput->IsFocused());
    EXPECT_TRUE(parts.codes->cheatPopup->IsOpen());
    d.PressKey(keys::Escape);
    EXPECT_FALSE(parts.codes->cheatPopup->IsOpen());
}

TEST_F(StoreScene, TheFieldHoldsNoMoreThanACode) {
    OpenCodes();
    // The 40 must stay above kMaxCodeLength, or nothing is cut off and the test proves nothing.
    d.TypeText(std::string(40, 'a'));
    EXPECT_EQ(parts.codes->codeInput->GetText(), std::string(kMaxCodeLength, 'a'));
}

#ifndef NDEBUG
// Built only without NDEBUG. The menu needs both dev mode and four touches: four without the mode,
// or three with it, leave it closed. The mode is switched on through its binding name, with 1 as
// the value.
TEST_F(StoreScene, DevModeOpensTheDeveloperMenuOnFourTouches) {
    d.Ctx().Input().TouchesDown(4);
    d.Step(1);
    ASSERT_NE(parts.codes->devMenu, nullptr);
    EXPECT_FALSE(parts.codes->devMenu->ActiveSelf());  // not without dev mode
    Bindings::Game().Invoke(d.Ctx(), "CheatCodes.SetDevMode", 1);
    EXPECT_EQ(Toast(), "DEV MODE ACTIVE");
    d.Ctx().Input().TouchesDown(3);
    d.Step(1);
    EXPECT_FALSE(parts.codes->devMenu->ActiveSelf());
    d.Ctx().Input().TouchesDown(4);
    d.Step(1);
    EXPECT_TRUE(parts.codes->devMenu->ActiveSelf());
    Bindings::Game().Invoke(d.Ctx(), "CheatCodes.CheckRemoteConnection", 0);
    EXPECT_EQ(Toast(), "Not Connected");
}
#endif

TEST_F(StoreScene, ScreenshotsOfTheStoreAndTheCodesPopup) {
    SetGems(75);
    d.Advance(3);
    SceneShot(d.Ctx(), "store_badge");
    Press(parts.shopButton);
    d.Advance(0.5f);
    SceneShot(d.Ctx(), "store_offer");
    Press(SlotOf("chestSilver")->buyButton);
    SceneShot(d.Ctx(), "store_popup");
    d.Back();
    d.Advance(0.4f);
    Press(parts.codesButton);
    d.TypeText("DRAGON");
    d.PressKey(keys::Return);
    d.Advance(0.5f);
    d.Click(&parts.codes->codeInput->GetNode());
    // Typed but not sent, so the picture has text in the field while the toast still answers
    // DRAGON.
    d.TypeText("Forest");
    d.Step(10);
    SceneShot(d.Ctx(), "codes_toast");
    EXPECT_EQ(Toast(), "Invalid code! Please try again.");
}

}  // namespace
}  // namespace lk
