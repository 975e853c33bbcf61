// The rules of one spirit record: cards needed, levels, gem costs, when there is nothing left to
// collect, and the texts. No game runs here; a spirit without a run raises and spends nothing.
#include "game/spirits/ForestSpirit.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

// Builds a record with magnitudes 10, 20, 30 and so on, so level L reads 10 * (L + 1) and the top
// level is levels - 1. With the default five magnitudes the levels run from 0 to 4.
ForestSpirit Spirit(Tier tier, int level, int cards, size_t levels = 5) {
    ForestSpirit s;
    s.tier = tier;
    s.currentLevel = level;
    s.currentCards = cards;
    for (size_t i = 0; i < levels; ++i) s.magnitudes.push_back(10.0f * static_cast<float>(i + 1));
    return s;
}

TEST(ForestSpirit, CardsNeededDoubleWithEachLevel) {
    struct Case {
        int level, requirement;
    };
    // Leaving level 0 takes 4 cards, then 8, 16, 32, 64; a locked spirit needs its one card.
    const Case cases[] = {{-1, 1}, {0, 4}, {1, 8}, {2, 16}, {3, 32}, {4, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Eight magnitudes put the top at level 7, so none of the levels in the table is the last
        // one.
        ForestSpirit s = Spirit(Tier::Common, c.level, 0, 8);
        EXPECT_EQ(s.GetCurrentRequirement(), c.requirement);
        // The static function takes the level to be reached, not the one being left, hence the +
        // 1: a spirit at level 2 needs GetCardsRequired(3), which is 16.
        EXPECT_EQ(ForestSpirit::GetCardsRequired(c.level + 1), c.requirement);
    }
    // Level 0 and anything below it cost the single unlocking card, so the doubling starts only at
    // level 1.
    EXPECT_EQ(ForestSpirit::GetCardsRequired(-3), 1);
    EXPECT_EQ(ForestSpirit::GetCardsRequired(0), 1);
    // However long a damaged table is, the count never overflows into a negative.
    EXPECT_GT(ForestSpirit::GetCardsRequired(200), 0);
}

TEST(ForestSpirit, UpgradeSpendsTheRequirementAndKeepsTheSurplus) {
    // Leaving level 2 costs 16 of the 20 cards, and the other 4 carry over to level 3. The second
    // call must then refuse and leave both numbers as they were.
    ForestSpirit s = Spirit(Tier::Common, 2, 20);
    ASSERT_TRUE(s.Upgrade());
    EXPECT_EQ(s.currentLevel, 3);
    EXPECT_EQ(s.currentCards, 4);
    EXPECT_EQ(s.GetCurrentRequirement(), 32);
    EXPECT_FALSE(s.Upgrade()) << "4 of 32 cards is not enough";
    EXPECT_EQ(s.currentLevel, 3);
    EXPECT_EQ(s.currentCards, 4);

    // 500 cards are far more than the 64 a further level would cost, so the refusal here can come
    // only from the end of the magnitude table.
    ForestSpirit top = Spirit(Tier::Common, 4, 500);
    EXPECT_FALSE(top.Upgrade()) << "level 4 is the top of five magnitudes";
    EXPECT_EQ(top.currentLevel, 4);
    EXPECT_EQ(top.currentCards, 500);
}

TEST(ForestSpirit, TheFirstCardUnlocksAtLevelZeroAndCountsTowardsTheNext) {
    // Level -1 stands for a locked spirit.
    ForestSpirit s = Spirit(Tier::Rare, -1, 0);
    EXPECT_FALSE(s.Unlocked());
    EXPECT_FALSE(s.GetUpgradeReady());
    // IncrementCards does the unlocking itself, with no call to Upgrade. The card is not spent by
    // it: it stays as 1 of the 4 that level 1 needs, which gives the progress of 0.25.
    s.IncrementCards(1);
    EXPECT_TRUE(s.Unlocked());
    EXPECT_EQ(s.currentLevel, 0);
    EXPECT_EQ(s.currentCards, 1);
    EXPECT_TRUE(s.isNew);
    EXPECT_EQ(s.GetCurrentRequirement() - s.currentCards, 3);
    EXPECT_FLOAT_EQ(s.GetProgress(), 0.25f);
    EXPECT_EQ(s.DisplayedLevel(), 1);
    // The flag is cleared by hand so that the next increment would show if it set it again.
    s.isNew = false;
    s.IncrementCards(2);
    EXPECT_FALSE(s.isNew) << "only the unlocking card marks a spirit new";
}

// The cost is the number of missing cards times a price per card. Rare misses 8 - 3 = 5 cards, and
// 125 / 5 = 25 each; legendary misses 3 at 30; common misses 2 at 10; epic misses the full 32 at
// 40.
TEST(ForestSpirit, GemCostPaysForTheMissingCards) {
    struct Case {
        const char* what;
        Tier tier;
        int level, cards;
        double cost;
    };
    const Case cases[] = {
        {"rare at level 1 holding 3 of 8", Tier::Rare, 1, 3, 125},
        {"legendary at level 0 holding 1 of 4", Tier::Legendary, 0, 1, 90},
        {"common at level 0 holding 2 of 4", Tier::Common, 0, 2, 20},
        {"epic at level 3 holding none of 32", Tier::Epic, 3, 0, 32 * 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(Spirit(c.tier, c.level, c.cards).GetGemCost(), c.cost);
    }
}

// The two answers are independent. Ready asks whether the held cards pay for the next step, while
// already max asks whether they pay for the whole way up. At level 1 with 8 cards the next step is
// the top, so both hold; at the top there is no next step, so only the second does.
TEST(ForestSpirit, UpgradeReadyAndAlreadyMax) {
    struct Case {
        const char* what;
        int level, cards;
        bool ready, alreadyMax;
    };
    // Three magnitudes: levels 0 to 2; from level 0 the top takes 4 + 8 cards, from locked 1 + 4 + 8.
    const Case cases[] = {
        {"locked, no card", -1, 0, false, false},
        {"locked with a card", -1, 1, true, false},
        {"locked with every card", -1, 13, true, true},
        {"level 0, 3 of 4", 0, 3, false, false},
        {"level 0, 4 of 4", 0, 4, true, false},
        {"level 0, 11 cards: one short of the top", 0, 11, true, false},
        {"level 0, 12 cards: enough for the top", 0, 12, true, true},
        {"level 1, 8 cards", 1, 8, true, true},
        {"at the top", 2, 0, false, true},
        {"at the top with cards", 2, 99, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForestSpirit s = Spirit(Tier::Common, c.level, c.cards, 3);
        EXPECT_EQ(s.GetUpgradeReady(), c.ready);
        EXPECT_EQ(s.CheckIsAlreadyMax(), c.alreadyMax);
    }
    // Five magnitudes: 4 + 8 + 16 + 32 cards after the unlocking one.
    EXPECT_EQ(Spirit(Tier::Common, 0, 0, 5).GetTotalCardsForMax(), 60);
}

TEST(ForestSpirit, TextsShowTheMagnitudeOfTheirLevel) {
    ForestSpirit s = Spirit(Tier::Common, -1, 0, 3);  // 10, 20, 30
    s.descriptionFormat = "Hits {0}% harder";
    s.shortDescription = "+{0}%";
    EXPECT_EQ(s.GetShortDescription(), "+10%") << "a locked spirit shows its first level";
    EXPECT_EQ(s.GetDescription(), "Hits 10% harder");
    EXPECT_EQ(s.GetNextDescription(), "Hits 10% harder");
    // The level is written directly, and the texts follow because they look the magnitude up when
    // asked: level 1 reads the second entry, 20, and the next text reads the third, 30.
    s.currentLevel = 1;
    EXPECT_EQ(s.GetDescription(), "Hits 20% harder");
    EXPECT_EQ(s.GetNextDescription(), "Hits 30% harder");
    s.currentLevel = 2;
    EXPECT_EQ(s.GetNextDescription(), "Hits 30% harder") << "past the top stays at the top";
    // The level is still 2 but the table now has one entry, so the lookup must fall back to the
    // last magnitude there is. It also shows that a fraction is printed while whole values such as
    // 10 carry no decimals.
    s.magnitudes = {2.5f};
    EXPECT_EQ(s.GetShortDescription(), "+2.5%");
}

TEST(ForestSpirit, TierColoursAndNames) {
    struct Case {
        Tier tier;
        const char* hex;
        const char* name;
    };
    const Case cases[] = {{Tier::Common, "878787", "COMMON"},
                          {Tier::Uncommon, "108AFF", "UNCOMMON"},
                          {Tier::Rare, "FF53FF", "RARE"},
                          {Tier::Epic, "FC3F51", "EPIC"},
                          {Tier::Legendary, "FFB732", "LEGENDARY"}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetHexForTier(c.tier), c.hex);
        EXPECT_EQ(TierName(c.tier), c.name);
    }
    // A value outside the enum gets the common colour instead of failing.
    EXPECT_EQ(GetHexForTier(static_cast<Tier>(9)), "878787");
}

}  // namespace
}  // namespace lk
