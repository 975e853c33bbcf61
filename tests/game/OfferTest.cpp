/*
 * Checks how the limited offer words its remaining time, which of its panels it shows and how it
 * survives a save. The fixture hangs the component and its three objects on an empty scene; the
 * tests move the driver's clock by hours and then run a little game time so the offer can notice.
 * ShowsOffer and ShowsStandard both look at all three objects, so a half-made switch satisfies
 * neither.
 */
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/rewards/LimitedTimeOffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lk {
namespace {

TEST(OfferCountdown, TextsOfTheBadgeAndThePanel) {
    struct Case {
        double seconds;
        const char* badge;
        const char* panel;
    };
    // The badge shows hours and minutes from one hour up and minutes and seconds below it, so 3599
    // gives 59m 59s. Fractions are cut, not rounded, and negative times count as zero. A full day
    // reads 24h on the badge but wraps to 00:00:00 on the panel.
    const std::vector<Case> cases = {
        {3600 + 5 * 60, "1h 5m", "01:05:00"},
        {59, "0m 59s", "00:00:59"},
        {59.9, "0m 59s", "00:00:59"},
        {24 * 3600, "24h 0m", "00:00:00"},
        {24 * 3600 - 1, "23h 59m", "23:59:59"},
        {3599, "59m 59s", "00:59:59"},
        {0, "0m 0s", "00:00:00"},
        {-5, "0m 0s", "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(LimitedTimeOffer::FormatCountdown(c.seconds), c.badge);
        EXPECT_EQ(LimitedTimeOffer::FormatWithColons(c.seconds), c.panel);
    }
}

// The offer with its two panels and badge on a bare scene.
class OfferPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        Node* root = d.Ctx().GetScene().CreateNode("Offer");
        offer = root->AddComponent<LimitedTimeOffer>();
        offer->offerObject = root->AddChild("OfferPanel");
        offer->standardObject = root->AddChild("Standard");
        offer->notificationObject = root->AddChild("Badge");
        offer->countdown = offer->offerObject->AddComponent<Text>();
        offer->notificationCountdown = offer->notificationObject->AddComponent<Text>();
        d.Step(1);
    }
    bool ShowsOffer() const {
        return offer->offerObject->ActiveSelf() && offer->notificationObject->ActiveSelf() &&
               !offer->standardObject->ActiveSelf();
    }
    bool ShowsStandard() const {
        return !offer->offerObject->ActiveSelf() && !offer->notificationObject->ActiveSelf() &&
               offer->standardObject->ActiveSelf();
    }
    TestDriver d;
    LimitedTimeOffer* offer = nullptr;
};

TEST_F(OfferPanels, ANewGameHasADayOfOfferCountingDown) {
    offer->LoadDefault();
    EXPECT_TRUE(ShowsOffer());
    EXPECT_NEAR(offer->SecondsLeft(), 24 * 3600, 1);
    // Of 24 h this leaves 1 h 5 min 30 s. The spare half minute keeps the minute from turning
    // during the second of play below, and the panel is compared without its seconds.
    d.Clock().Advance(3600 * 22 + 54 * 60 + 30);
    d.Advance(1);
    EXPECT_EQ(offer->notificationCountdown->text, "1h 5m");
    EXPECT_EQ(offer->countdown->text.substr(0, 6), "01:05:");
    d.Clock().Advance(3600 * 2);
    d.Advance(1);
    EXPECT_TRUE(ShowsStandard());
}

TEST_F(OfferPanels, AnOldSaveWithoutTheKeysGetsADayOfOffer) {
    SaveDictionary old{{"gold", 5.0}};
    offer->Load(SaveDataWrapper(&old));
    EXPECT_FALSE(offer->offerClaimed);
    EXPECT_NEAR(offer->SecondsLeft(), 24 * 3600, 1);
    EXPECT_TRUE(ShowsOffer());
}

TEST_F(OfferPanels, SavedStateComesBack) {
    offer->LoadDefault();
    d.Clock().Advance(3600);
    SaveDictionary saved;
    offer->Save(saved);
    ASSERT_TRUE(std::holds_alternative<bool>(saved["offerClaim"]));
    ASSERT_TRUE(std::holds_alternative<std::string>(saved["offerEnd"]));
    // The save was made with 23 h left; after another hour 22 h remain, because the end is stored
    // as a moment and not as a length of time.
    d.Clock().Advance(3600);
    offer->Load(SaveDataWrapper(&saved));
    EXPECT_NEAR(offer->SecondsLeft(), 22 * 3600, 1);
    // A passed end or a taken offer shows the standard panel at once.
    saved["offerClaim"] = true;
    offer->Load(SaveDataWrapper(&saved));
    EXPECT_TRUE(ShowsStandard());
}

TEST_F(OfferPanels, TakingTheOfferSwitchesAtTheNextTick) {
    offer->LoadDefault();
    offer->SetOfferClaimed();
    // Claiming does not switch the panels itself, as Load does; the next check does, and 0.6 s of
    // play is enough to reach it.
    EXPECT_TRUE(ShowsOffer());
    d.Advance(0.6f);
    EXPECT_TRUE(ShowsStandard());
}

}  // namespace
}  // namespace lk
