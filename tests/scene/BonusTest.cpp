/*
 * Checks the rules of the two timed bonuses by calling their manager directly: how long each grant
 * lasts, when it is refused, what it costs, and how it is saved and loaded. The fixture adds the
 * bonus manager and the currency controller to the booted scene. Jumping the clock alone updates
 * no text or state, so the tests play a second or so of frames afterwards, or load, before they
 * look. The last test covers the reward buttons on their own.
 */
#include "tests/scene/BoardFixture.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/AutoMerger.h"
#include "game/economy/BonusManager.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/AdButton.h"
#include "game/rewards/AdHub.h"
#include "presentation/UIScreen.h"

namespace lk {
namespace {

TEST(BonusTimes, RemainingText) {
    // Fractions of a second are dropped, so 59.9 reads 00:59. From 3600 seconds an hour part
    // without a leading zero is put in front. A negative time and an infinite one, which 1.0 / 0.0
    // gives, both read 00:00.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},    {59.9, "00:59"},      {61, "01:01"},        {15 * 60, "15:00"},
        {3599, "59:59"}, {3600, "1:00:00"},    {61 * 60, "1:01:00"}, {75 * 60, "1:15:00"},
        {-30, "00:00"},  {1.0 / 0.0, "00:00"},
    };
    for (auto& [seconds, text] : cases) EXPECT_EQ(BonusManager::RemainingText(seconds), text) << seconds;
}

class Bonuses : public BoardFixture {
  protected:
    // The base SetUp has to run first, because it builds the game in which both instances are
    // looked up.
    void SetUp() override {
        BoardFixture::SetUp();
        bonus = BonusManager::Instance(d.Ctx());
        ASSERT_NE(bonus, nullptr);
        cc = CurrencyController::Instance(d.Ctx());
        ASSERT_NE(cc, nullptr);
    }
    // Sets the balance by adding the difference, which is negative when fewer gems are wanted.
    // With 19 held, SetGems(20) adds 1.
    void SetGems(double gems) {
        cc->AddCurrency(gems - cc->GetCurrency(CurrencyType::Diamonds), CurrencyType::Diamonds);
    }
    double Gems() const { return cc->GetCurrency(CurrencyType::Diamonds); }
    BonusManager* bonus = nullptr;
    CurrencyController* cc = nullptr;
};

TEST_F(Bonuses, DoubleIncomeStacksThroughFreeCallsAndEndsOnTime) {
    bonus->FreeDouble();
    bonus->FreeDouble();
    EXPECT_TRUE(bonus->isDoubleActive);
    EXPECT_EQ(gm->bonusMult, 2);
    // Each call adds 15 minutes to what is left, so two of them make 30.
    EXPECT_NEAR(bonus->DoubleSecondsLeft(), 30 * 60, 1);
    EXPECT_TRUE(bonus->doubleNotification->ActiveSelf());
    EXPECT_EQ(bonus->doubleNotText->text, "30:00");
    // 30 minutes less this jump of 28:58 leaves 62 seconds, and the 2.5 seconds of frames bring it
    // to about 59.5, so the bonus must still run.
    d.Clock().Advance(29 * 60 - 2);  // the clock jumps; the badge follows within a second
    d.Advance(2.5f);
    EXPECT_TRUE(bonus->isDoubleActive);
    const double left = bonus->DoubleSecondsLeft();
    // The badge may have been written up to a second ago, so the text for one second more is
    // accepted too.
    EXPECT_TRUE(bonus->doubleNotText->text == BonusManager::RemainingText(left) ||
                bonus->doubleNotText->text == BonusManager::RemainingText(left + 1))
        << bonus->doubleNotText->text;
    // This takes the end about half a second into the past; the frames after it let the manager
    // notice.
    d.Clock().Advance(60);
    d.Advance(1.1f);
    EXPECT_FALSE(bonus->isDoubleActive);
    EXPECT_EQ(gm->bonusMult, 1);
    EXPECT_FALSE(bonus->doubleNotification->ActiveSelf());
    EXPECT_EQ(bonus->doubleTime->text, "");
}

TEST_F(Bonuses, TheDoubleRewardButtonGrantsOnlyWhileNoDoubleRuns) {
    bonus->OpenMenu();
    d.Advance(0.5f);
    ASSERT_TRUE(d.Click(&bonus->doubleButton->GetNode()));
    EXPECT_NEAR(bonus->DoubleSecondsLeft(), 15 * 60, 1);
    EXPECT_FALSE(bonus->doubleButton->button->interactable);
    EXPECT_EQ(bonus->doubleButton->statusText->text, "<sprite index=1> Free");
    d.Click(&bonus->doubleButton->GetNode());  // greyed out: nothing
    bonus->HandleDoubleResult();               // nor a direct grant while it runs
    // About 899 seconds are expected. A second grant would have brought it close to 1800.
    EXPECT_NEAR(bonus->DoubleSecondsLeft(), 15 * 60 - 1, 2);
}

TEST_F(Bonuses, BuyingAutoMergeCostsTwentyGemsAndOnlyWhenTimeIsAdded) {
    // One gem short of the price: neither the gems nor the auto-merger may change.
    SetGems(19);
    bonus->BuyAutoMerge();
    EXPECT_EQ(Gems(), 19);
    EXPECT_FALSE(bonus->autoMerger->currentlyMerging);
    // Exactly the price is enough, and it buys 10 minutes.
    SetGems(20);
    bonus->BuyAutoMerge();
    EXPECT_EQ(Gems(), 0);
    EXPECT_NEAR(bonus->autoMerger->GetMinutesRemaining(), 10, 0.02);
    EXPECT_TRUE(bonus->autoMerging);
    EXPECT_TRUE(bonus->mergeNotification->ActiveSelf());
    SetGems(40);
    bonus->BuyAutoMerge();  // already running: a purchase would add nothing, so nothing is taken
    EXPECT_EQ(Gems(), 40);
    EXPECT_NEAR(bonus->autoMerger->GetMinutesRemaining(), 10, 0.02);
}

TEST_F(Bonuses, FreeAutoMergeAddsFiveMinutesWhileTwentyFiveOrLessRemain) {
    bonus->HandleMergeResult();
    EXPECT_NEAR(bonus->autoMerger->GetMinutesRemaining(), 5, 0.02);
    // Seven grants in all: the first six climb from 5 to 30 in steps of 5, and the seventh is
    // refused because 30 minutes are left.
    for (int i = 0; i < 6; ++i) bonus->HandleMergeResult();
    EXPECT_NEAR(bonus->autoMerger->GetMinutesRemaining(), 30, 0.02);  // 25 was the last with room
    EXPECT_FALSE(bonus->autoMergeButton->button->interactable);
    bonus->OpenMenu();
    // Takes the time left from 30 to 25 minutes, the highest value at which another grant is
    // allowed.
    d.Clock().Advance(5 * 60);
    d.Advance(1.1f);  // the open menu lights the button up again as the time runs down
    EXPECT_TRUE(bonus->autoMergeButton->button->interactable);
    EXPECT_EQ(bonus->mergeNotText->text, "24:59");
}

TEST_F(Bonuses, TheFightersSwitchShowsItsState) {
    EXPECT_FALSE(BonusManager::AutoMergeAttackSlots(d.Ctx()));
    EXPECT_TRUE(bonus->mergeAttackOff->ActiveSelf());
    bonus->ToggleAutoMergeAttackSlots();
    EXPECT_TRUE(BonusManager::AutoMergeAttackSlots(d.Ctx()));
    EXPECT_TRUE(bonus->mergeAttackOn->ActiveSelf());
    EXPECT_FALSE(bonus->mergeAttackOff->ActiveSelf());
}

TEST_F(Bonuses, SavedAndLoaded) {
    bonus->FreeDouble();
    bonus->FreeAutoMerge();
    bonus->SetAutoMergeAttackSlots(true);
    SaveDictionary saved;
    bonus->Save(saved);
    // The end is stored as a date and not as a time left, so the time the game spends closed
    // counts by itself. std::get throws if an entry holds another type, so these lines check the
    // stored type as well.
    EXPECT_EQ(std::get<std::string>(saved["doubleTime"]), SaveDateTime(d.Clock().Now().AddMinutes(15)));
    EXPECT_EQ(std::get<bool>(saved["mergeAttack"]), true);
    EXPECT_EQ(std::get<bool>(saved["autoToggle"]), false);

    // Ten minutes later both still run, with the time left that the clock says.
    d.Clock().Advance(600);
    // Both loads below read this same dictionary: the saved end stays put while the clock moves
    // on.
    SaveDataWrapper data(&saved);
    bonus->Load(data);
    EXPECT_TRUE(bonus->isDoubleActive);
    EXPECT_EQ(gm->bonusMult, 2);
    // 15 minutes from the save, less the 10 that have passed.
    EXPECT_NEAR(bonus->DoubleSecondsLeft(), 300, 1);
    EXPECT_TRUE(bonus->autoMerger->currentlyMerging);
    EXPECT_TRUE(BonusManager::AutoMergeAttackSlots(d.Ctx()));

    // A double-income end that passed while the game was closed loads as inactive.
    d.Clock().Advance(3600);
    // By now 70 minutes have passed since the save, well beyond the 15 granted.
    bonus->Load(data);
    EXPECT_FALSE(bonus->isDoubleActive);
    EXPECT_EQ(gm->bonusMult, 1);
    EXPECT_FALSE(bonus->doubleNotification->ActiveSelf());

    // Nothing saved: a new game's values.
    SaveDataWrapper empty;
    // The fighters switch was on before this load, so the check below shows that a missing entry
    // resets the value instead of leaving the old one.
    bonus->Load(empty);
    EXPECT_FALSE(bonus->isDoubleActive);
    EXPECT_FALSE(BonusManager::AutoMergeAttackSlots(d.Ctx()));
}

class RewardButtons : public BoardFixture {};

TEST_F(RewardButtons, AnUnusableButtonReadsFreeButCannotBePressed) {
    // The buttons hang on a bare node, apart from any menu, so what they do here comes from the
    // button alone.
    Node* holder = d.Ctx().GetScene().CreateNode("Holder");
    AdButton* a = AdButton::Create(holder, "A", {300, 960}, {300, 110}, "a");
    AdButton* b = AdButton::Create(holder, "B", {700, 960}, {300, 110}, "b");
    int granted = 0;
    a->completeEvent.Subscribe([&] { ++granted; });
    b->completeEvent.Subscribe([&] { ++granted; });
    d.Step(1);
    EXPECT_EQ(a->statusText->text, AdButton::kFreeCaption);
    d.Click(&a->GetNode());
    d.Click(&a->GetNode());
    d.Click(&b->GetNode());
    EXPECT_EQ(granted, 3);  // once a press, whichever button carries the reward
    a->SetInteractable(false);
    d.Click(&a->GetNode());
    EXPECT_EQ(granted, 3);
    EXPECT_EQ(a->statusText->text, AdButton::kFreeCaption);
    // A new game or a load asks every button to show itself again.
    a->statusText->text = "?";
    // The refresh writes the caption again but does not make a disabled button usable.
    AdHub::OnStatusChange(d.Ctx());
    EXPECT_EQ(a->statusText->text, AdButton::kFreeCaption);
    EXPECT_FALSE(a->button->interactable);
}

}  // namespace
}  // namespace lk
