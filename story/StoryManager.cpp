/*
 * Plays branching stories in an overlay, page by page, and uses a cooldown to decide when the icon
 * appears. Awake reads and validates the story files; opening a story indexes its elements by id
 * in activeStory, where later lookups go. LoadElement follows decisions until it reaches a page,
 * checks it and starts the RunStoryElement coroutine, which waits for the text and then plays
 * revealQueue_. SelectOption moves to the next page, while Close pays rewards; Close and Fail both
 * finish in EndStory, which resets the shared state. Option input is ignored while storyRunning is
 * set.
 */
#include "story/StoryManager.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/CurrencyBlast.h"
#include "presentation/AudioManager.h"
#include "presentation/UIManager.h"
#include "story/StoryButtonGrid.h"
#include "story/StoryDisplayElement.h"
#include "story/StoryTypewriter.h"

#include <typeindex>

namespace lk {

void UniqueReward::Setup() const {
    if (displayElement) displayElement->Setup(textToShow);
}

// Runs from the reveal queue, so onActivate fires when the reward appears on the page, not when
// the story is closed.
void UniqueReward::Trigger() const {
    if (displayElement) displayElement->Reveal();
    if (onActivate) onActivate();
}

StoryManager* StoryManager::Instance(GameContext& ctx) {
    return ctx.Instance<StoryManager>();
}

StoryStatics& StoryManager::Statics(GameContext& ctx) {
    return ctx.Statics<StoryStatics>();
}

// Parses into a local story and moves it to out only after validation, so a refused text leaves
// out as it was. Warnings alone do not refuse a story.
bool StoryManager::LoadStory(const std::string& text, Story& out, std::string& error) {
    Story parsed;
    if (!ReadStoryJson(text, parsed, error)) return false;
    const std::vector<StoryProblem> problems = ValidateStory(parsed);
    if (!StoryPlayable(problems)) {
        for (const StoryProblem& p : problems)
            if (!p.warningOnly) {
                // Only the first blocking problem is reported, led by its element id unless it
                // concerns the story itself.
                error = p.elementId.empty() ? p.what : p.elementId + ": " + p.what;
                break;
            }
        // Covers a blocking problem whose own description is empty, so a refusal still carries a
        // reason.
        if (error.empty()) error = "the story cannot be played";
        return false;
    }
    out = std::move(parsed);
    return true;
}

void StoryManager::Awake() {
    GameContext& ctx = Ctx();
    ctx.RegisterInstance(std::type_index(typeid(StoryManager)), this);
    nextStoryCooldown = firstCooldown;
    // The first entry of an id wins.
    for (size_t i = 0; i < uniqueRewards.size(); ++i) rewardDictionary.emplace(uniqueRewards[i].id, i);
    // A refused file is logged and skipped, so one bad story does not keep the others from
    // loading.
    for (const StoryFile& file : allStories) {
        Story s;
        std::string error;
        if (!LoadStory(file.text, s, error)) {
            ctx.log.Warning(Format("Story file {0} is left out: {1}", file.name, error));
            continue;
        }
        stories.push_back(std::move(s));
    }
    if (storyIcon) storyIcon->SetActive(false);
    if (storyOverlay) storyOverlay->SetActive(false);
}

void StoryManager::OnDestroy() {
    Ctx().ForgetInstance(this);
}

bool StoryManager::IconShown() const {
    return storyIcon && storyIcon->ActiveSelf();
}

// A cooldown at or below zero means nothing is being counted. Once it runs out, this returns early
// until EndStory draws a new one. An unfinished tutorial holds the countdown itself, not just the
// icon.
void StoryManager::Update(float dt) {
    if (IconShown() || nextStoryCooldown <= 0 || !tutorialCompleted) return;
    nextStoryCooldown -= dt;
    if (nextStoryCooldown <= 0 && !stories.empty()) ShowIcon();
}

void StoryManager::ShowIcon() {
    if (!storyIcon) return;
    storyIcon->SetActive(true);
    // It pops in, so the player sees something new has come.
    if (iconAnimator) iconAnimator->SetTrigger("In");
}

void StoryManager::ShowOverlay(bool shown) {
    if (!storyOverlay) return;
    // The earlier fade must stop first: two tweens would write the same alpha and scale, and a
    // finishing fade-out would deactivate an overlay that has just been reopened.
    if (overlayTween_) Ctx().Tweens().Kill(overlayTween_);
    overlayTween_ = 0;
    Group* group = storyOverlay->GetComponent<Group>();
    Node* overlay = storyOverlay;
    Node* card = storyCard;
    // Activated before fading in; when hiding, the node stays active until the fade ends and the
    // completion callback turns it off.
    if (shown) overlay->SetActive(true);
    if (group) {
        group->interactable = shown;
        group->blocksRaycasts = shown;
    }
    // Starts from the present alpha, so reversing a half-finished fade does not jump.
    const float from = group ? group->alpha : 1;
    const float to = shown ? 1.0f : 0.0f;
    TweenSettings s;
    s.duration = shown ? 0.2f : 0.15f;
    s.ease = shown ? Ease::OutBack : Ease::InQuad;
    overlayTween_ = Ctx().Tweens().Run(
        s,
        [group, card, from, to, shown](float t) {
            // OutBack runs past 1 before settling, so alpha is capped here while the card scale
            // below may overshoot for the pop.
            if (group) group->alpha = from + (to - from) * std::min(1.0f, t);
            if (card) {
                // Opening grows the card from 0.85 to 1; closing shrinks it from 1 to 0.92. The
                // completion callback puts it back to 1.
                const float k = shown ? 0.85f + 0.15f * t : 1 - 0.08f * t;
                card->scale = {k, k};
            }
        },
        [this, overlay, group, card, shown] {
            overlayTween_ = 0;
            if (group) group->alpha = shown ? 1 : 0;
            if (card) card->scale = {1, 1};
            if (!shown) overlay->SetActive(false);
        },
        overlay);
}

void StoryManager::LoadRandomStory() {
    if (stories.empty() || open_) return;
    // The draw is used directly as an index, so the upper bound has to be exclusive: with 3
    // stories it gives 0, 1 or 2.
    const int pick = Ctx().random.Range(0, static_cast<int>(stories.size()));
    LoadStory(stories[static_cast<size_t>(pick)]);
}

bool StoryManager::LoadStory(const std::string& text) {
    Story parsed;
    std::string error;
    if (!LoadStory(text, parsed, error)) {
        Ctx().log.Warning("A story could not be read: " + error);
        return false;
    }
    // The member is replaced only once the text has been accepted, so a refused text leaves the
    // current story playing.
    story = std::move(parsed);
    LoadStory(story);
    return true;
}

void StoryManager::LoadStory(const Story& s) {
    // The old coroutine is stopped before activeStory is replaced, because it works with pointers
    // to the old elements. A stopped coroutine never reaches its last line, so storyRunning is
    // cleared by hand.
    if (routine_) StopRoutine(routine_);
    routine_ = 0;
    storyRunning = false;
    if (auto* ui = UIManager::Instance(Ctx())) ui->SetBlockBack(true);
    // The story is kept whole: the pages point into it while they play.
    activeName_ = s.storyName;
    activeStory = IndexStory(s);
    currentState.clear();
    currentOptions.clear();
    open_ = true;
    ShowOverlay(true);
    if (titleText) titleText->text.clear();
    if (bodyText) bodyText->ShowText("");
    for (Node* holder : {buttonHolder, rewardHolder, closeButtonHolder, imageHolder})
        if (holder) holder->SetActive(false);
    const StoryElement* start = Find(s.startID);
    if (!start) {
        Fail("its start \"" + s.startID + "\" is not one of its elements");
        return;
    }
    LoadElement(start);
}

// The returned pointer is borrowed from activeStory. Do not keep it past EndStory or the loading
// of another story, which drop the map's share of the element.
const StoryElement* StoryManager::Find(const std::string& id) const {
    auto it = activeStory.find(id);
    return it == activeStory.end() ? nullptr : it->second.get();
}

// Returns an empty string when the page can be shown. The element must not be null. Options are
// checked together with their targets, so a choice with a dead link is refused before the player
// sees it.
std::string StoryManager::PageProblem(const StoryElement* element) const {
    if (!StoryAs<TextElement>(element)) return "\"" + element->id + "\" is not a page";
    if (const auto* choice = StoryAs<ChoiceElement>(element)) {
        const std::vector<std::string> options = choice->GetOptions();
        if (options.empty()) return "the choice \"" + element->id + "\" has no options";
        for (const std::string& id : options) {
            const auto* option = StoryAs<OptionElement>(Find(id));
            if (!option)
                return "the option \"" + id + "\" of \"" + element->id + "\" is missing or not an option";
            if (!Find(option->linkedID))
                return "the option \"" + id + "\" leads to \"" + option->linkedID + "\", which is missing";
        }
    }
    return {};
}

void StoryManager::LoadElement(const StoryElement* element) {
    // Chained decisions are drawn at once; a chain longer than the story has elements loops.
    size_t hops = 0;
    while (const auto* decision = StoryAs<DecisionElement>(element)) {
        // In a story of 3 elements, a fourth decision in a row must repeat an earlier one, so hops
        // reaching 4 ends the story instead of looping forever.
        if (++hops > activeStory.size()) {
            Fail("its decisions at \"" + decision->id + "\" go round in a circle");
            return;
        }
        currentOptions = decision->GetOptions();
        const WeightedLink* link = DrawBranch(*decision, activeStory, Ctx().random.Range(0.0f, 1.0f));
        if (!link) {
            Fail("the decision \"" + decision->id + "\" chose no branch");
            return;
        }
        element = Find(link->linkedID);
        if (!element) {
            Fail("the branch \"" + link->id + "\" leads to \"" + link->linkedID + "\", which is missing");
            return;
        }
    }
    if (!element) {
        Fail("an element it leads to is missing");
        return;
    }
    if (const std::string problem = PageProblem(element); !problem.empty()) {
        Fail(problem);
        return;
    }
    // Set only after the page has passed its checks; Close uses this id to find the rewards to
    // pay.
    currentState = element->id;
    if (routine_) StopRoutine(routine_);
    routine_ = StartRoutine(RunStoryElement(element));
}

// Turns a reward given in minutes into gold at the current rate: with GetTotalGPS at 10 and 5
// minutes, 10 * 60 * 5 = 3000. Without a GameManager the result is 0.
double StoryManager::GoldFor(float minutes) const {
    auto* gm = GameManager::Instance(Ctx());
    return gm ? gm->GetTotalGPS() * 60.0 * static_cast<double>(minutes) : 0.0;
}

void StoryManager::QueueChoice(const ChoiceElement& choice) {
    if (buttonHolder) buttonHolder->SetActive(true);
    const std::vector<std::string> options = choice.GetOptions();
    const size_t n = options.size();
    if (n == 0) return;
    currentOptions.clear();
    if (n > optionButtons.size())
        Ctx().log.Warning(
            Format("The page \"{0}\" has {1} options; only {2} fit", choice.id, n, optionButtons.size()));
    for (size_t i = 0; i < optionButtons.size(); ++i) {
        StoryDisplayElement* button = optionButtons[i];
        if (i >= n) {
            button->SetActive(false);
            continue;
        }
        const auto* option = StoryAs<OptionElement>(Find(options[i]));
        if (!option) continue;  // ruled out before the page starts
        button->Setup(option->title);
        // Stores the target's id, not the option's. Entry i must belong to button i, since
        // SelectOption looks the target up by button index; this holds because PageProblem has
        // already refused pages with invalid options.
        currentOptions.push_back(option->linkedID);
        revealQueue_.push_back({revealStep, [button] { button->Reveal(); }});
    }
    // An odd number of options gets a constraint count of 1 and an even number 2, so 3 options
    // give 1 and 4 give 2.
    if (buttonGroup) buttonGroup->SetConstraintCount(n % 2 == 1 ? 1 : 2);
}

void StoryManager::QueueRewards(const RewardElement& page) {
    if (rewardHolder) rewardHolder->SetActive(true);
    if (goldReward) goldReward->SetActive(false);
    if (gemReward) gemReward->SetActive(false);
    for (const UniqueReward& u : uniqueRewards)
        if (u.displayElement) u.displayElement->SetActive(false);
    int shown = 0;
    if (page.rewards)
        for (const Reward& r : *page.rewards) {
            // Written as a negated comparison so that a NaN magnitude is skipped along with zero
            // and negative ones.
            if (!(r.magnitude > 0)) continue;
            StoryDisplayElement* display = r.rewardType == RewardType::Gems ? gemReward : goldReward;
            if (!display) continue;
            // Gems are a plain amount, while any other reward type is read as minutes of gold
            // income.
            const double amount = r.rewardType == RewardType::Gems ? r.magnitude : GoldFor(r.magnitude);
            display->Setup(CurrencyController::FormatToString(amount));
            revealQueue_.push_back({revealStep, [display] { display->Reveal(); }});
            ++shown;
        }
    if (!page.uniqueReward.empty()) {
        auto it = rewardDictionary.find(page.uniqueReward);
        if (it != rewardDictionary.end()) {
            const size_t index = it->second;
            uniqueRewards[index].Setup();
            // Captures the index rather than a copy, so uniqueRewards must keep its order and size
            // after Awake fills rewardDictionary.
            revealQueue_.push_back({revealStep, [this, index] { uniqueRewards[index].Trigger(); }});
            ++shown;
        }
    }
    if (rewardGroup) {
        // Gives each reward 270 plus the gaps between them: 3 rewards with a spacing of 20 need
        // 810 + 40 = 850. With none, the width is 0 and the constraint count stays at 1.
        rewardGroup->width = shown * 270.0f + std::max(0, shown - 1) * rewardGroup->spacing.x;
        rewardGroup->SetConstraintCount(std::max(1, shown));
    }
}

Routine StoryManager::RunStoryElement(const StoryElement* element) {
    for (Node* holder : {buttonHolder, closeButtonHolder, imageHolder, rewardHolder})
        if (holder) holder->SetActive(false);
    storyRunning = true;
    revealQueue_.clear();
    const auto* page = StoryAs<TextElement>(element);
    if (!page) {
        storyRunning = false;
        co_return;
    }
    if (titleText) titleText->text = page->title;
    textDone_ = false;
    if (bodyText) {
        bodyText->onTextShown.Clear();
        // Subscribed before ShowText, so the signal is caught even if the text finishes at once.
        // Clearing first removes the previous page's handler.
        bodyText->onTextShown.Subscribe([this] { textDone_ = true; });
        bodyText->ShowText(page->bodyText);
    } else {
        // With no body text nothing would ever set the flag, and the wait below would not end.
        textDone_ = true;
    }
    if (const auto* choice = StoryAs<ChoiceElement>(element)) {
        QueueChoice(*choice);
    } else if (const auto* end = StoryAs<EndElement>(element)) {
        const auto* reward = StoryAs<RewardElement>(end);
        if (reward) QueueRewards(*reward);
        if (closeButtonHolder) closeButtonHolder->SetActive(true);
        if (closeButton) {
            closeButton->Setup(reward ? "Collect" : "Close");
            StoryDisplayElement* button = closeButton;
            revealQueue_.push_back({revealStep, [button] { button->Reveal(); }});
        }
    }
    while (!textDone_) co_await NextFrame();
    // One step passes after the text, then each entry waits its own delay. With a revealStep of
    // 0.5, the first entry appears 1 second after the text and the second at 1.5.
    co_await WaitSeconds(revealStep);
    for (size_t i = 0; i < revealQueue_.size(); ++i) {
        co_await WaitSeconds(revealQueue_[i].delay);
        revealQueue_[i].OnComplete();
    }
    storyRunning = false;
}

void StoryManager::SelectOption(int option) {
    if (option < 0 || storyRunning || !open_) return;
    if (static_cast<size_t>(option) >= currentOptions.size()) return;
    AudioManager::Play(Ctx(), "Click", 0.5f);
    // Copied: the next page rewrites the list.
    const std::string next = currentOptions[static_cast<size_t>(option)];
    const StoryElement* element = Find(next);
    if (!element) {
        Fail("the option leads to \"" + next + "\", which is missing");
        return;
    }
    LoadElement(element);
}

void StoryManager::Skip() {
    if (open_ && bodyText) bodyText->SkipTypewriter();
}

// Rewards are paid here rather than when they are revealed. EndStory clears open_, so a second
// call returns at once and pays nothing.
void StoryManager::Close() {
    if (!open_) return;
    GameContext& ctx = Ctx();
    // The page has to be looked up before EndStory, which empties both currentState and
    // activeStory.
    if (const auto* page = StoryAs<RewardElement>(Find(currentState))) {
        if (page->rewards)
            for (const Reward& r : *page->rewards) {
                if (!(r.magnitude > 0)) continue;
                if (r.rewardType == RewardType::Gems) {
                    const Vec2 from = gemReward ? gemReward->GetNode().WorldPosition() : Vec2{540, 960};
                    CurrencyBlast::AddGems(ctx, r.magnitude, from);
                } else {
                    const Vec2 from = goldReward ? goldReward->GetNode().WorldPosition() : Vec2{540, 960};
                    const double gold = GoldFor(r.magnitude);
                    // GoldFor can return 0, for instance without a GameManager, and then no blast
                    // is started.
                    if (gold > 0) CurrencyBlast::AddGold(ctx, gold, from);
                }
            }
        ++Statics(ctx).storyRewards;
    }
    ++Statics(ctx).storiesPlayed;
    EndStory();
}

// Ends the story at once and counts it as a failure, not as played. Callers must return straight
// after, since the elements they were using may be gone.
void StoryManager::Fail(const std::string& why) {
    Ctx().log.Error(Format("The story \"{0}\" cannot go on: {1}; it is closed", activeName_, why));
    ++Statics(Ctx()).storyFailures;
    EndStory();
}

void StoryManager::EndStory() {
    GameContext& ctx = Ctx();
    if (routine_) StopRoutine(routine_);
    routine_ = 0;
    storyRunning = false;
    open_ = false;
    if (storyIcon) storyIcon->SetActive(false);
    // The added 1 lets maxCooldown itself be drawn, as the upper bound is exclusive. This also
    // restarts the countdown in Update.
    nextStoryCooldown = static_cast<float>(ctx.random.Range(minCooldown, maxCooldown + 1));
    if (auto* ui = UIManager::Instance(ctx)) ui->SetBlockBack(false);
    AudioManager::Play(ctx, "Click", 0.5f);
    // The fade-out outlives this call; its callbacks use only the overlay nodes, so the story data
    // can be cleared right away.
    ShowOverlay(false);
    activeStory.clear();
    currentState.clear();
    currentOptions.clear();
}

}  // namespace lk
