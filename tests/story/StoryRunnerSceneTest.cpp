/*
 * Checks the shipped stories as data, as text measured in its real boxes, and as clicks and
 * screenshots in the running game. The fixture takes the story parts from the context and keeps
 * the manager found in them; the tests read that manager's state directly while the driver moves
 * time on. A loaded page is not ready at once: its text types out and its buttons follow. Tests
 * therefore wait for storyRunning to drop before they judge a finished page or press its buttons.
 */
#include "engine/scene/Node.h"
#include "engine/sdl/SdlText.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "story/StoryButtonGrid.h"
#include "story/StoryDisplayElement.h"
#include "story/StoryManager.h"
#include "story/StoryScene.h"
#include "story/StoryTypewriter.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/Shots.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace lk {
namespace {

// The story card in the whole game, driven by presses as a player would.
class StoryScene : public BoardFixture {
  protected:
    // The base SetUp has to run first, since d and gm are used right after it. The assertion on
    // the manager leaves SetUp early, before a null sm could be used.
    void SetUp() override {
        BoardFixture::SetUp();
        parts = d.Ctx().Statics<StorySceneParts>();
        ASSERT_NE(parts.manager, nullptr);
        sm = parts.manager;
        gm->AddMonsterToSlot(gm->attackSlots[0], 4);  // some income for gold rewards
        d.Step(1);
    }
    // The result points into sm->stories, so it is good only until that vector is assigned or
    // changed. An unknown name gives null, which callers that dereference at once do not check.
    const Story* Named(const std::string& name) const {
        for (const Story& s : sm->stories)
            if (s.storyName == name) return &s;
        return nullptr;
    }
    // Stops as soon as the page is done and gives up after 1200 steps, so a stuck page fails
    // instead of hanging. A failed ASSERT here leaves only this helper; the calling test carries
    // on.
    void WaitPage() {
        for (int i = 0; i < 60 * 20 && sm->storyRunning; ++i) d.Step(1);
        ASSERT_FALSE(sm->storyRunning);
        d.Step(20);  // the last pop settles
    }
    StorySceneParts parts;
    StoryManager* sm = nullptr;
};

TEST_F(StoryScene, EveryShippedStoryIsInThePoolAndHasNoProblemAtAll) {
    // A story file that cannot be used is dropped with a warning, so the size and the warning
    // count together show that none was lost on loading.
    EXPECT_GE(sm->stories.size(), 8u);
    EXPECT_EQ(sink->Count(LogLevel::Warning), 0u);
    for (const Story& s : sm->stories) {
        for (const StoryProblem& p : ValidateStory(s))
            ADD_FAILURE() << s.storyName << ": " << p.elementId << ": " << p.what;
        // Gathered over all elements of one story: each story needs at least one choice and at
        // least one decision.
        bool choice = false, decision = false;
        for (const auto& e : s.storyElements) {
            choice = choice || e->Kind() == StoryKind::Choice;
            decision = decision || e->Kind() == StoryKind::Decision;
            // Each option takes one of the scene's buttons, so a longer list could not be shown in
            // full.
            if (const auto* c = StoryAs<ChoiceElement>(e.get())) {
                EXPECT_LE(c->GetOptions().size(), sm->optionButtons.size()) << s.storyName;
            }
            if (const auto* r = StoryAs<RewardElement>(e.get())) {
                if (!r->uniqueReward.empty()) {
                    EXPECT_TRUE(sm->rewardDictionary.count(r->uniqueReward)) << s.storyName;
                }
                // An ASSERT, because the next two lines index the list. The order is fixed too:
                // gems first, gold second.
                ASSERT_TRUE(r->rewards && r->rewards->size() == 2) << s.storyName;
                EXPECT_EQ((*r->rewards)[0].rewardType, RewardType::Gems);
                EXPECT_EQ((*r->rewards)[1].rewardType, RewardType::Gold);
            }
        }
        EXPECT_TRUE(choice && decision) << s.storyName;
    }
}

// Each title, page and caption of the shipped stories fits its box at the game's smallest text
// sizes, laid out by the real text engine.
TEST_F(StoryScene, EveryTextOfTheShippedStoriesFitsTheCard) {
    ASSERT_EQ(TTF_Init(), 0);
    // The software renderer draws into a surface in memory, so the test needs no window.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        // This block ends the life of text before the renderer it was given is destroyed and
        // SDL_ttf is shut down below.
        Log log;
        SdlText text(renderer, &log);
        ASSERT_TRUE(text.HasFonts());
        // Takes font sizes, weight and wrapping from the scene's own widget, so the check follows
        // changes to the scene. A text passes when it does not overflow and was not shrunk below
        // the given least size.
        auto fits = [&](const Text* t, Vec2 box, const std::string& value, float least) {
            TextCommand cmd;
            cmd.text = value;
            cmd.box = {0, 0, box.x, box.y};
            cmd.fontSize = t->fontSize;
            cmd.minFontSize = t->minFontSize;
            cmd.bold = t->bold;
            cmd.wrap = t->wrap;
            const auto& layout = text.LayoutFor(cmd, 1);
            EXPECT_FALSE(layout.overflow) << value;
            EXPECT_GE(layout.fontSize, least) << value;
        };
        Text* body = sm->bodyText->text;
        const Text* caption = sm->optionButtons[0]->displayText;
        for (const Story& s : sm->stories)
            for (const auto& e : s.storyElements) {
                if (const auto* page = StoryAs<TextElement>(e.get())) {
                    fits(sm->titleText, sm->titleText->GetNode().size, page->title, 48);
                    fits(body, body->GetNode().size, page->bodyText, 40);
                }
                if (const auto* c = StoryAs<ChoiceElement>(e.get())) {
                    // The same rule as the button grid: three options give one column and a cell
                    // of the full width, four give two columns and a cell of (width - spacing.x) /
                    // 2.
                    const int columns = c->GetOptions().size() % 2 ? 1 : 2;
                    const float cell =
                        (sm->buttonGroup->width - sm->buttonGroup->spacing.x * (columns - 1)) / columns;
                    // A choice holds only the ids of its options; the captions sit in separate
                    // elements of the same story and are looked up by id.
                    for (const std::string& id : c->GetOptions())
                        for (const auto& o : s.storyElements)
                            if (const auto* option = StoryAs<OptionElement>(o.get());
                                option && option->id == id)
                                fits(caption, {cell - 44, sm->buttonGroup->cellHeight - 14}, option->title,
                                     36);
                }
            }
        for (const UniqueReward& u : sm->uniqueRewards)
            fits(u.displayElement->displayText, u.displayElement->displayText->GetNode().size, u.textToShow,
                 36);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    TTF_Quit();
}

TEST_F(StoryScene, APlayerOpensTheIconReadsChoosesAndCollects) {
    // Only the helmet's story, so the path is known.
    const Story* helmet = Named("The Lost Helmet");
    ASSERT_NE(helmet, nullptr);
    // The list copies the story before the assignment replaces the vector's contents. The helmet
    // pointer must not be used after this line.
    sm->stories = {*helmet};
    Node* icon = &parts.icon->GetNode();
    EXPECT_FALSE(icon->ActiveInHierarchy());
    // The first wait is 180 seconds, so this goes just past it.
    d.Advance(181);
    ASSERT_TRUE(icon->ActiveInHierarchy());
    d.Step(30);
    ASSERT_TRUE(d.Click(icon));
    ASSERT_TRUE(sm->StoryOpen());
    auto* ui = UIManager::Instance(d.Ctx());
    EXPECT_TRUE(ui->blockBack);

    // The page types itself out; a tap on the text shows the rest.
    Text* body = sm->bodyText->text;
    // Enough steps for some characters to appear, but too few for the whole text.
    d.Step(10);
    EXPECT_GT(body->maxVisibleCharacters, 0);
    EXPECT_TRUE(sm->bodyText->Typing());
    EXPECT_FALSE(parts.optionButtons[0]->GetNode().ActiveInHierarchy());
    ASSERT_TRUE(d.Click(parts.body));
    EXPECT_EQ(body->maxVisibleCharacters, -1);
    WaitPage();
    EXPECT_EQ(sm->titleText->text, "The Lost Helmet");
    // The story offers three options here, so the fourth button has to stay hidden.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(parts.optionButtons[static_cast<size_t>(i)]->GetNode().ActiveInHierarchy());
    EXPECT_FALSE(parts.optionButtons[3]->GetNode().ActiveInHierarchy());

    // "Roll it back outside" is thanked with three minutes of income.
    const int64_t sounds = d.Audio().played;
    ASSERT_TRUE(d.Click(&parts.optionButtons[1]->GetNode()));
    EXPECT_GT(d.Audio().played, sounds);
    EXPECT_EQ(sm->titleText->text, "A Polite Thank You");
    ASSERT_TRUE(d.Click(parts.body));
    WaitPage();
    ASSERT_TRUE(parts.closeButton->GetNode().ActiveInHierarchy());
    EXPECT_EQ(sm->closeButton->displayText->text, "Collect");
    auto* cc = CurrencyController::Instance(d.Ctx());
    // Both values are read before the press, because closing pays at once. Three minutes are 180
    // seconds: an income of 10 a second pays 1800, and the check below accepts 1798.2 or more.
    const double gps = gm->GetTotalGPS();
    const double gold = cc->GetCurrency(CurrencyType::Gold);
    ASSERT_TRUE(d.Click(&parts.closeButton->GetNode()));
    // Credited at once (a frame of kills may add a little more).
    EXPECT_GE(cc->GetCurrency(CurrencyType::Gold) - gold, gps * 180 * 0.999);
    EXPECT_FALSE(sm->StoryOpen());
    EXPECT_FALSE(icon->ActiveSelf());
    EXPECT_EQ(StoryManager::Statics(d.Ctx()).storiesPlayed, 1);
    // The story counts as closed straight after the press, but the overlay's node is only expected
    // to be off once this half second has passed.
    d.Advance(0.5f);
    EXPECT_FALSE(parts.overlay->ActiveSelf());

    // The back key works again: it closes a card the player opens.
    EXPECT_FALSE(ui->blockBack);
    ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));
    d.Advance(0.3f);
    UIScreen* options = d.Find("Canvas/Screens/Options")->GetComponent<UIScreen>();
    ASSERT_TRUE(options->IsOpen());
    d.Back();
    d.Advance(0.3f);
    EXPECT_FALSE(options->IsOpen());
}

TEST_F(StoryScene, ShotsOfAChoiceAndARewardPage) {
    sm->LoadStory(*Named("The Tax Collector"));
    WaitPage();
    SceneShot(d.Ctx(), "story_choice");
    // Loaded over the open story, with no Close in between.
    sm->LoadStory(*Named("The Lost Helmet"));
    WaitPage();
    SceneShot(d.Ctx(), "story_choice_three");
    sm->Close();
    d.Advance(0.5f);
    // Whatever the fairies decide, a reward page with gems and gold is kept for the shot.
    Story ring = *Named("The Mushroom Ring");
    // Only the copy's startID is changed, so loading it opens the reward page directly and skips
    // the random decision, while the pool keeps its own start.
    for (const auto& e : ring.storyElements)
        if (const auto* r = StoryAs<RewardElement>(e.get()); r && r->title == "The Fairy Court")
            ring.startID = r->id;
    sm->Close();
    d.Advance(0.5f);
    sm->LoadStory(ring);
    WaitPage();
    EXPECT_TRUE(sm->gemReward->Revealed());
    EXPECT_TRUE(sm->goldReward->Revealed());
    SceneShot(d.Ctx(), "story_reward");
    sm->Close();
    d.Advance(0.5f);
    Story chest = *Named("The Wandering Merchant");
    // The same shortcut, this time to the page that carries the chest, found by its reward id and
    // not by its title.
    for (const auto& e : chest.storyElements)
        if (const auto* r = StoryAs<RewardElement>(e.get()); r && r->uniqueReward == "woodenChest")
            chest.startID = r->id;
    sm->LoadStory(chest);
    WaitPage();
    SceneShot(d.Ctx(), "story_chest");
}

}  // namespace
}  // namespace lk
