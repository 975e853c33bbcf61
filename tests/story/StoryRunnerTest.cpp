/*
 * Tests the rules of the story manager with small stories built in code: paging, timing, payment,
 * cooldown, the back key and broken input. The fixture's builders make a Story, LoadStory opens
 * it, and the tests then drive the manager through SelectOption, Skip and Close while the driver
 * steps the game. LoadStory settles the current page immediately, but text and buttons appear over
 * later steps, so most checks of a finished page come after WaitPage. The last two tests build the
 * story scene themselves, to control which files and rewards it is given.
 */
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/BoostManager.h"
#include "presentation/UIManager.h"
#include "story/StoryButtonGrid.h"
#include "story/StoryDisplayElement.h"
#include "story/StoryManager.h"
#include "story/StoryScene.h"
#include "story/StoryTypewriter.h"
#include "tests/scene/BoardFixture.h"

#include <memory>

namespace lk {
namespace {

// Small stories built in code, played by the game's own story manager on the real scene.
class StoryRunner : public BoardFixture {
  public:
    // The members are public because the lambdas in the broken story test reach them through a
    // StoryRunner reference, which protected access would not allow from a derived test class.
    void SetUp() override {
        BoardFixture::SetUp();
        sm = StoryManager::Instance(d.Ctx());
        ASSERT_NE(sm, nullptr);
        cc = CurrencyController::Instance(d.Ctx());
        ui = UIManager::Instance(d.Ctx());
        // Some income, so that gold rewards are worth something.
        gm->AddMonsterToSlot(gm->attackSlots[0], 4);
        d.Step(1);
        // Gold rewards are a multiple of this income. At zero, the payment checks would pass
        // without proving anything.
        ASSERT_GT(gm->GetTotalGPS(), 0);
    }
    // Builds an element of type T in place and appends it. Order does not matter to the links,
    // which go by id.
    template <class T, class... A>
    void Add(Story& s, A&&... a) {
        s.storyElements.push_back(std::make_shared<T>(std::forward<A>(a)...));
    }
    // A first page with the given number of options, each leading to the end page "end".
    Story Choices(int n) {
        // Choices(2) holds the options "opt0" and "opt1", the choice "start" that lists both ids,
        // and the page "end". Choices(0) would give a choice without options, which counts as
        // broken.
        Story s;
        s.storyName = "Choices";
        s.startID = "start";
        std::vector<std::string> ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back("opt" + std::to_string(i));
            Add<OptionElement>(s, ids.back(), "Option " + std::to_string(i), "end");
        }
        Add<ChoiceElement>(s, "start", "A choice", "Pick one.", ids);
        Add<EndElement>(s, "end", "The end", "That was it.");
        return s;
    }
    // Gems are a plain amount, while gold is given in minutes of income: 2 pays 120 times the gold
    // per second. An empty unique id means no unique reward.
    Story RewardStory(float gems, float gold, const std::string& unique = "") {
        Story s;
        s.storyName = "Reward";
        s.startID = "start";
        Add<RewardElement>(s, "start", "Treasure", "Shiny.",
                           std::vector<Reward>{{RewardType::Gems, gems}, {RewardType::Gold, gold}}, unique);
        return s;
    }
    // Ends early once the page is done and fails after 1800 steps, so a page that does not finish
    // cannot hang the run.
    void WaitPage() {
        for (int i = 0; i < 60 * 30 && sm->storyRunning; ++i) d.Step(1);
        ASSERT_FALSE(sm->storyRunning);
    }
    double Gold() const { return cc->GetCurrency(CurrencyType::Gold); }
    // Gems in a story reward are held as Diamonds in the currency controller.
    double Gems() const { return cc->GetCurrency(CurrencyType::Diamonds); }
    // Counts buttons that have been revealed; each true adds one.
    int ShownOptions() const {
        int n = 0;
        for (auto* b : sm->optionButtons) n += b->Revealed();
        return n;
    }

    StoryManager* sm = nullptr;
    CurrencyController* cc = nullptr;
    UIManager* ui = nullptr;
};

TEST_F(StoryRunner, OddCountsOfOptionsTakeOneColumnAndEvenCountsTwo) {
    const struct { int options, columns; } cases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 2}};
    for (const auto& c : cases) {
        sm->LoadStory(Choices(c.options));
        WaitPage();
        EXPECT_EQ(sm->buttonGroup->constraintCount, c.columns) << c.options;
        EXPECT_EQ(ShownOptions(), c.options);
        EXPECT_EQ(sm->currentOptions.size(), static_cast<size_t>(c.options));
        EXPECT_TRUE(sm->buttonHolder->ActiveSelf());
        EXPECT_FALSE(sm->closeButtonHolder->ActiveSelf());
        // Two columns put the first two buttons side by side.
        if (c.options >= 2) {
            // Equal heights mean the two buttons share a row. With three options there is one
            // column, so the heights must differ.
            const Vec2 a = sm->optionButtons[0]->GetNode().position,
                       b = sm->optionButtons[1]->GetNode().position;
            EXPECT_EQ(a.y == b.y, c.columns == 2) << c.options;
        }
        // Closes the card so that the next count starts from a closed story.
        sm->Close();
    }
}

TEST_F(StoryRunner, ARewardPageShowsItsGemsAndMinutesOfIncomeAndPaysThemOnClosing) {
    sm->LoadStory(RewardStory(5, 2));
    WaitPage();
    EXPECT_TRUE(sm->gemReward->Revealed());
    EXPECT_TRUE(sm->goldReward->Revealed());
    EXPECT_EQ(sm->gemReward->displayText->text, CurrencyController::FormatToString(5));
    // The label shows two minutes at the income of this moment, which may differ from what is paid
    // later.
    EXPECT_EQ(sm->goldReward->displayText->text, CurrencyController::FormatToString(gm->GetTotalGPS() * 120));
    EXPECT_EQ(sm->closeButton->displayText->text, "Collect");
    for (const UniqueReward& u : sm->uniqueRewards) EXPECT_FALSE(u.displayElement->GetNode().ActiveSelf());

    // The income grows before the player closes: the payment follows it.
    gm->AddMonsterToSlot(gm->attackSlots[1], 6);
    // Read after the new monster is in place. If income went from 10 to 15 a second, the page
    // would still say 1200 while closing pays 1800. No step runs between these reads and Close, so
    // the balances change through the payment alone.
    const double gps = gm->GetTotalGPS();
    const double gold = Gold(), gems = Gems();
    sm->Close();
    EXPECT_DOUBLE_EQ(Gems() - gems, 5);
    // The tolerance is one millionth of the payment, because adding to a balance in floating point
    // can lose the last digits.
    EXPECT_NEAR(Gold() - gold, gps * 120, 1e-6 * gps * 120);
    EXPECT_EQ(StoryManager::Statics(d.Ctx()).storyRewards, 1);
    EXPECT_EQ(StoryManager::Statics(d.Ctx()).storiesPlayed, 1);
    // Nothing more on a second press.
    sm->Close();
    EXPECT_DOUBLE_EQ(Gems() - gems, 5);
    EXPECT_NEAR(Gold() - gold, gps * 120, 1e-6 * gps * 120);
    EXPECT_EQ(StoryManager::Statics(d.Ctx()).storiesPlayed, 1);
}

TEST_F(StoryRunner, NoGoldOnThePageMeansNoneShownOrPaid) {
    sm->LoadStory(RewardStory(3, 0));
    WaitPage();
    // Zero gold hides the whole display, not just its number, while the gems on the same page are
    // shown as usual.
    EXPECT_FALSE(sm->goldReward->GetNode().ActiveSelf());
    EXPECT_TRUE(sm->gemReward->Revealed());
    const double gold = Gold(), gems = Gems();
    sm->Close();
    EXPECT_DOUBLE_EQ(Gold(), gold);
    EXPECT_DOUBLE_EQ(Gems() - gems, 3);
}

TEST_F(StoryRunner, AnEndPageSaysCloseAndPaysNothing) {
    sm->LoadStory(Choices(1));
    WaitPage();
    // Allowed only because WaitPage has let the last button appear. The state changes within the
    // call, but the new page has to be waited for again.
    sm->SelectOption(0);
    EXPECT_EQ(sm->currentState, "end");
    WaitPage();
    EXPECT_EQ(sm->closeButton->displayText->text, "Close");
    EXPECT_TRUE(sm->closeButton->Revealed());
    EXPECT_FALSE(sm->rewardHolder->ActiveSelf());
    const double gold = Gold(), gems = Gems();
    sm->Close();
    EXPECT_DOUBLE_EQ(Gold(), gold);
    EXPECT_DOUBLE_EQ(Gems(), gems);
    // Closing an end page counts as a story played but not as a story reward.
    EXPECT_EQ(StoryManager::Statics(d.Ctx()).storyRewards, 0);
    EXPECT_EQ(StoryManager::Statics(d.Ctx()).storiesPlayed, 1);
}

TEST_F(StoryRunner, OptionsWorkOnlyOnceTheLastButtonShowsAndOnlyInRange) {
    sm->LoadStory(Choices(3));
    // Typed out, but the buttons are still coming.
    sm->Skip();
    // Buttons come 0.25 s after the text and then every 0.125 s. At 0.3 s the first shows, while
    // the second (0.375 s) and third (0.5 s) are still due, so the page is running and a press
    // must be ignored.
    d.Advance(0.3f);
    ASSERT_TRUE(sm->storyRunning);
    ASSERT_TRUE(sm->optionButtons[0]->Revealed());
    sm->SelectOption(0);
    EXPECT_EQ(sm->currentState, "start");
    WaitPage();
    // Just below the range, the first index past three options, and one further. The buttons
    // outnumber the options here, so the limit has to come from the current page.
    for (int bad : {-1, 3, 4}) {
        sm->SelectOption(bad);
        EXPECT_EQ(sm->currentState, "start") << bad;
    }
    sm->SelectOption(2);
    EXPECT_EQ(sm->currentState, "end");
}

TEST_F(StoryRunner, TheFirstRevealComesAQuarterSecondAfterTheTextAndTheRestEveryEighth) {
    sm->LoadStory(Choices(2));
    sm->Skip();
    // Frames until each button shows, counted from the tap.
    int frames[2] = {-1, -1};
    // Each step is followed by a look at both buttons, and only the first sighting is stored. A
    // button that does not appear keeps -1, which makes the checks below fail.
    for (int f = 1; f <= 60 && frames[1] < 0; ++f) {
        d.Step(1);
        for (int i = 0; i < 2; ++i)
            if (frames[i] < 0 && sm->optionButtons[static_cast<size_t>(i)]->Revealed()) frames[i] = f;
    }
    const float first = frames[0] * TestDriver::kStep, second = frames[1] * TestDriver::kStep;
    EXPECT_GE(first, 0.25f);
    // The reveal may not be early, but may be up to two and a half steps late, since time moves in
    // whole steps. With steps of 1/60 s, that allows frames 15 to 17.
    EXPECT_LE(first, 0.25f + 2.5f * TestDriver::kStep);
    EXPECT_NEAR(second - first, 0.125f, 1.5f * TestDriver::kStep);
    // The page ends within one step of its last button.
    d.Step(1);
    EXPECT_FALSE(sm->storyRunning);
}

TEST_F(StoryRunner, TheBodyTypesItselfOutAndATapFinishesIt) {
    sm->LoadStory(Choices(2));
    Text* body = sm->bodyText->text;
    EXPECT_EQ(body->text, "Pick one.");
    // Nothing is visible until the first step, although the full text is already set.
    EXPECT_EQ(body->maxVisibleCharacters, 0);
    d.Step(6);
    EXPECT_GT(body->maxVisibleCharacters, 0);
    // "Pick one." has 9 characters, so the typing is still under way after six steps.
    EXPECT_LT(body->maxVisibleCharacters, 9);
    sm->Skip();
    // -1 lifts the limit on visible characters, so the whole text shows.
    EXPECT_EQ(body->maxVisibleCharacters, -1);
    EXPECT_FALSE(sm->bodyText->Typing());
}

TEST_F(StoryRunner, ChainedDecisionsAreBothDrawnBeforeThePageShows) {
    Story s;
    s.storyName = "Chain";
    s.startID = "first";
    // The first decision has a single link and so always leads to the second, which picks between
    // two links of equal weight.
    Add<DecisionElement>(s, "first", std::vector<std::string>{"toSecond"});
    Add<WeightedLink>(s, "toSecond", 1, "second");
    Add<DecisionElement>(s, "second", std::vector<std::string>{"toA", "toB"});
    Add<WeightedLink>(s, "toA", 1, "pageA");
    Add<WeightedLink>(s, "toB", 1, "pageB");
    Add<EndElement>(s, "pageA", "A", "Went one way.");
    Add<EndElement>(s, "pageB", "B", "Went the other.");
    int a = 0, b = 0;
    for (int i = 0; i < 40; ++i) {
        sm->LoadStory(s);
        // Checked without a step in between: LoadStory has to follow both decisions itself and
        // stop on a page, not on "second".
        ASSERT_TRUE(sm->currentState == "pageA" || sm->currentState == "pageB") << sm->currentState;
        (sm->currentState == "pageA" ? a : b)++;
        EXPECT_EQ(sm->titleText->text, sm->currentState == "pageA" ? "A" : "B");
        sm->Close();
    }
    // About 20 of 40 even draws go each way. Five or fewer on one side has a chance of less than
    // one in a million, so a failure points to the draw and not to bad luck.
    EXPECT_GT(a, 5);
    EXPECT_GT(b, 5);
}

TEST_F(StoryRunner, AfterClosingTheIconStaysAwayFourToSixMinutes) {
    // Each Close draws a new wait, so several rounds try several values.
    for (int round = 0; round < 3; ++round) {
        sm->LoadStory(Choices(1));
        sm->Close();
        EXPECT_FALSE(sm->IconShown());
        const float wait = sm->nextStoryCooldown;
        // The wait is a whole number of seconds from 240 to 359, one second short of six minutes.
        EXPECT_GE(wait, 240);
        EXPECT_LE(wait, 359);
        EXPECT_EQ(wait, std::floor(wait));
        // With a wait of 300, the icon is still away at 299 seconds and back at 300.1.
        d.Advance(wait - 1);
        EXPECT_FALSE(sm->IconShown());
        d.Advance(1.1f);
        EXPECT_TRUE(sm->IconShown());
    }
}

TEST_F(StoryRunner, TheIconWaitsForTheTutorialAndThreeMinutesAtFirst) {
    // The wait starts at 180 seconds, and three steps of it have already gone by when the test
    // begins.
    EXPECT_NEAR(sm->nextStoryCooldown + 3 * TestDriver::kStep, 180, 1e-3);
    sm->tutorialCompleted = false;
    // The countdown stands still until the tutorial is done. If these 400 seconds counted, the
    // icon would be there right after the flag is set, but it is still away 175 seconds later and
    // comes only by 181.
    d.Advance(400);
    EXPECT_FALSE(sm->IconShown());
    sm->tutorialCompleted = true;
    d.Advance(175);
    EXPECT_FALSE(sm->IconShown());
    d.Advance(6);
    EXPECT_TRUE(sm->IconShown());
}

TEST_F(StoryRunner, TheBackKeyIsHeldWhileAStoryIsOpenAndFreedAfter) {
    EXPECT_TRUE(ui->IsScreenClear());
    sm->LoadStory(Choices(1));
    EXPECT_TRUE(ui->blockBack);
    EXPECT_FALSE(ui->IsScreenClear());
    // The press has to be swallowed: it may not close the story, since closing is what pays its
    // rewards.
    d.Back();
    EXPECT_TRUE(sm->StoryOpen());
    sm->Close();
    EXPECT_FALSE(ui->blockBack);
    EXPECT_TRUE(ui->IsScreenClear());
    // The back key is free at once, while the overlay is checked only after this short time.
    d.Advance(0.3f);
    EXPECT_FALSE(sm->storyOverlay->ActiveSelf());
}

TEST_F(StoryRunner, CloseWithNoStoryDoesNothing) {
    const float wait = sm->nextStoryCooldown;
    const double gold = Gold();
    sm->Close();
    // An exact comparison, as no time passes. A stray Close must not draw a new wait, pay or count
    // a story.
    EXPECT_EQ(sm->nextStoryCooldown, wait);
    EXPECT_DOUBLE_EQ(Gold(), gold);
    EXPECT_EQ(StoryManager::Statics(d.Ctx()).storiesPlayed, 0);
}

TEST_F(StoryRunner, AUniqueRewardShowsOnThePageAndFiresAsItIsRevealed) {
    auto* boosts = BoostManager::Instance(d.Ctx());
    ASSERT_NE(boosts, nullptr);
    const int before = BoostManager::Shared(d.Ctx()).activations;
    sm->LoadStory(RewardStory(0, 0, "goldRush"));
    // The dictionary gives the index of a reward in uniqueRewards. The reference stays valid as
    // long as that vector is not changed.
    const UniqueReward& u = sm->uniqueRewards[sm->rewardDictionary.at("goldRush")];
    EXPECT_TRUE(u.displayElement->GetNode().ActiveSelf());
    // The display is active from loading on, with its text set, but counts as revealed only when
    // its turn comes.
    EXPECT_FALSE(u.displayElement->Revealed());
    EXPECT_EQ(u.displayElement->displayText->text, u.textToShow);
    WaitPage();
    EXPECT_TRUE(u.displayElement->Revealed());
    // The boost has started although the story is still open. Gems and gold differ from this: they
    // are paid by Close.
    EXPECT_EQ(BoostManager::Shared(d.Ctx()).activations, before + 1);
    EXPECT_EQ(sm->closeButton->displayText->text, "Collect");
    sm->Close();

    // One the game does not know shows nothing, and the page still collects.
    sm->LoadStory(RewardStory(0, 0, "noSuchThing"));
    WaitPage();
    for (const UniqueReward& other : sm->uniqueRewards)
        EXPECT_FALSE(other.displayElement->GetNode().ActiveSelf());
    EXPECT_EQ(sm->closeButton->displayText->text, "Collect");
}

// A broken story closes the card with an error instead of leaving the player stuck.
TEST_F(StoryRunner, ABrokenStoryClosesTheOverlayAndFreesTheBackKey) {
    // The lambdas capture nothing and get the fixture as an argument, so they can use its
    // builders.
    struct Case {
        const char* name;
        std::function<Story(StoryRunner&)> make;
        int select;  // the option to take first; -1 none
    };
    const Case cases[] = {
        {"start missing",
         [](StoryRunner& t) {
             Story s = t.Choices(1);
             s.startID = "nowhere";
             return s;
         },
         -1},
        {"option leads nowhere",
         [](StoryRunner& t) {
             // The choice still lists "opt0", but that option now points to an id that is gone. No
             // option is taken in this case, so the fault has to be noticed while the first page
             // loads.
             Story s = t.Choices(1);
             std::erase_if(s.storyElements, [](auto& e) { return e->id == "end"; });
             return s;
         },
         -1},
        {"option of the wrong kind",
         [](StoryRunner& t) {
             // The id "end" exists, but it belongs to an end page and not to an option, so finding
             // the id is not enough.
             Story s = t.Choices(1);
             t.Add<ChoiceElement>(s, "start2", "Odd", "Odd.", std::vector<std::string>{"end"});
             s.startID = "start2";
             return s;
         },
         -1},
        {"not a page",
         [](StoryRunner& t) {
             // A condition is neither a page to show nor a decision to follow.
             Story s;
             s.startID = "c";
             t.Add<ConditionElement>(s, "c");
             return s;
         },
         -1},
        {"decision with no links",
         [](StoryRunner& t) {
             Story s;
             s.startID = "d";
             t.Add<DecisionElement>(s, "d", std::vector<std::string>{});
             return s;
         },
         -1},
        {"decisions in a circle",
         [](StoryRunner& t) {
             // "d" leads through "l" back to "d", so no page is ever reached. Following the links
             // must end with an error and not loop forever.
             Story s;
             s.startID = "d";
             t.Add<DecisionElement>(s, "d", std::vector<std::string>{"l"});
             t.Add<WeightedLink>(s, "l", 1, "d");
             return s;
         },
         -1},
        {"choice with no options",
         [](StoryRunner& t) {
             Story s;
             s.startID = "c";
             t.Add<ChoiceElement>(s, "c", "Empty", "Nothing to do.", std::vector<std::string>{});
             return s;
         },
         -1},
        {"second page broken",
         [](StoryRunner& t) {
             // Here "opt0" leads to an element that exists, so the first page opens normally. The
             // decision behind it names a link that does not exist, which shows only when option 0
             // is taken.
             Story s = t.Choices(1);
             std::erase_if(s.storyElements, [](auto& e) { return e->id == "end"; });
             t.Add<DecisionElement>(s, "end", std::vector<std::string>{"gone"});
             return s;
         },
         0},
    };
    for (const Case& c : cases) {
        // Counted anew for each case, so that each must log exactly one error, neither none nor
        // several.
        const size_t errors = sink->Count(LogLevel::Error);
        Story s = c.make(*this);
        sm->LoadStory(s);
        if (c.select >= 0 && sm->StoryOpen()) {
            WaitPage();
            sm->SelectOption(c.select);
        }
        EXPECT_FALSE(sm->StoryOpen()) << c.name;
        EXPECT_FALSE(sm->storyRunning) << c.name;
        EXPECT_FALSE(ui->blockBack) << c.name;
        EXPECT_EQ(sink->Count(LogLevel::Error), errors + 1) << c.name;
        d.Advance(0.3f);
        EXPECT_FALSE(sm->storyOverlay->ActiveSelf()) << c.name;
    }
    // Stories closed by an error do not count as played.
    EXPECT_EQ(StoryManager::Statics(d.Ctx()).storiesPlayed, 0);
}

TEST_F(StoryRunner, StoryTextThatDoesNotReadStartsNothing) {
    // This overload takes the story as text and returns whether it could be read. On failure, the
    // card stays closed and the back key free.
    EXPECT_FALSE(sm->LoadStory(std::string("{ not a story")));
    EXPECT_FALSE(sm->StoryOpen());
    EXPECT_FALSE(ui->blockBack);
    Story s = Choices(2);
    // Writes the story out and reads it back, so the writer and the reader must agree.
    ASSERT_TRUE(sm->LoadStory(WriteStoryJson(s)));
    EXPECT_TRUE(sm->StoryOpen());
    EXPECT_EQ(sm->story.storyName, "Choices");
    EXPECT_EQ(sm->currentState, "start");
}

// The pool, read as the game starts: a file that does not read or cannot be finished is left
// out with a line naming it, and the rest play.
TEST(StoryRunnerPool, BadFilesAreLeftOutByNameAndRepeatedRewardIdsKeepTheFirst) {
    auto sink = std::make_shared<CapturingSink>();
    TestDriver d(3);
    // The sink has to be in place before BuildStories, which logs its warnings while it reads the
    // files.
    d.Ctx().log.AddSink(sink);
    Story good;
    good.storyName = "Good";
    good.startID = "e";
    good.storyElements.push_back(std::make_shared<EndElement>("e", "End", "Done."));
    // This one reads without trouble, but its start names no element, so it is refused for its
    // content and not for its format.
    Story stuck = good;
    stuck.startID = "missing";
    StoryRewardContent rewards;
    // Both entries use the id "chest" with different texts, so the text found at the end tells
    // which one was kept.
    rewards.rewards.push_back({"chest", "chestWood", "First", "ChestManager.OpenChest", 0});
    rewards.rewards.push_back({"chest", "chestSilver", "Second", "ChestManager.OpenChest", 1});
    StorySceneParts parts = BuildStories(d.Ctx(), {},
                                         {{"good.json", WriteStoryJson(good)},
                                          {"broken.json", "{\"objectTypeJsonParser\": 3"},
                                          {"stuck.json", WriteStoryJson(stuck)}},
                                         rewards);
    ASSERT_NE(parts.manager, nullptr);
    ASSERT_EQ(parts.manager->stories.size(), 1u);
    EXPECT_EQ(parts.manager->stories[0].storyName, "Good");
    // A bad file costs a warning with its name and no error, as the game can go on with the rest.
    EXPECT_TRUE(sink->Contains("broken.json", LogLevel::Warning));
    EXPECT_TRUE(sink->Contains("stuck.json", LogLevel::Warning));
    EXPECT_EQ(sink->Count(LogLevel::Error), 0u);
    EXPECT_EQ(parts.manager->uniqueRewards[parts.manager->rewardDictionary.at("chest")].textToShow, "First");
}

TEST(StoryRunnerPool, AnEmptyPoolNeverShowsTheIcon) {
    TestDriver d(3);
    Node* icon = d.Ctx().GetScene().CreateNode("IconParent");
    StorySceneParts parts = BuildStories(d.Ctx(), {nullptr, nullptr, icon, {0, 0}}, {}, {});
    // Well past the first wait of 180 seconds, so the icon stays away because there is nothing to
    // play, not because it is too early.
    d.Advance(400);
    EXPECT_FALSE(parts.manager->IconShown());
    // Asking for a story directly must cope with the empty pool as well and leave the card closed.
    parts.manager->LoadRandomStory();
    EXPECT_FALSE(parts.manager->StoryOpen());
}

}  // namespace
}  // namespace lk
