/*
 * Runs the infection mini-game from offer to payout: merges count down to an entry icon, one
 * routine slides the main screen away and another brings it back, and experience is turned into
 * levels whose rewards are paid after the return. During a game the board reports moves and
 * attacks through the hooks, landing attacks wear down the monster's health, and Death hands over
 * to CureSequence for the next one. Update runs the clock and starts EndWhenSettled, which ends in
 * GameEnd. The flags switching_, ending_ and dying keep the slide, the ending and the cure from
 * starting twice.
 */
#include "game/infection/InfectedGameManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Format.h"
#include "engine/platform/RemoteValues.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/Bindings.h"
#include "game/board/GameManager.h"
#include "game/economy/AchievementManager.h"
#include "game/economy/StatTracker.h"
#include "game/infection/InfectedAttackManager.h"
#include "game/infection/InfectedAvatar.h"
#include "game/infection/InfectionCounter.h"
#include "game/infection/PostMatchReward.h"
#include "game/infection/ScrollingStrip.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "services/analytics/AnalyticsManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <typeindex>

namespace lk {

InfectedGameManager* InfectedGameManager::Instance(GameContext& ctx) {
    return ctx.Instance<InfectedGameManager>();
}

InfectionStatics& InfectedGameManager::Statics(GameContext& ctx) {
    return ctx.Statics<InfectionStatics>();
}

// Instance finds this component through the registration made here, and OnDestroy takes it back.
// The merge callback captures this, so the subscription is held in subs.
void InfectedGameManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(InfectedGameManager)), this);
    subs.Add(Ctx().Statics<InfectionCounter>().OnMerge, [this] { IncrementMerges(); });
}

void InfectedGameManager::Start() {
    // The "cured" goal is only shown while the mode can be played.
    CheckAchievementDisplay();
}

void InfectedGameManager::OnDestroy() {
    Ctx().ForgetInstance(this);
}

// Must run before a save is loaded: Load and LoadDefault read mergeInterval, and Load turns owed
// level numbers back into rewards through these two tables.
void InfectedGameManager::Configure(const InfectionContent& content) {
    mergeInterval = content.mergeInterval;
    defaultMaxTime = content.defaultMaxTime;
    infectionRewards = content.infectionRewards;
    repeatingRewards = content.repeatingRewards;
}

// --- Entry and exit -------------------------------------------------------------------------

bool InfectedGameManager::MinigameEnabled() {
    // With no remote service there is no test to run: the mode is on.
    if (!Ctx().remote) return true;
    // Without a word from the remote values the mode is an A/B test: on for the first group only.
    const std::string value = Ctx().remote->GetString("infectOn", "none");
    if (value == "true") return true;
    if (value == "false") return false;
    // Reached for any value other than the exact texts "true" and "false", the "none" default
    // included.
    return Ctx().remote->GetGroup() == "GroupA";
}

bool InfectedGameManager::EntryIconShown() const {
    return entryIcon && entryIcon->ActiveSelf();
}

// The merge count is tested first, so the remote values are asked only once an offer is due. With
// consultRemote false the count alone decides.
void InfectedGameManager::RefreshIcon(bool consultRemote) {
    const bool show = mergesToNext <= 0 && (!consultRemote || MinigameEnabled());
    if (!entryIcon) return;
    const bool was = entryIcon->ActiveSelf();
    entryIcon->SetActive(show);
    // Fires only on the change from hidden to shown. Merges made while the icon is already up
    // would otherwise replay its entrance each time.
    if (show && !was && entryAnimator) entryAnimator->SetTrigger("In");
}

// The count stops at zero rather than going negative, so the offer stays up through later merges
// until SwitchToMinigame sets a new count.
void InfectedGameManager::IncrementMerges() {
    if (mergesToNext > 0) --mergesToNext;
    Statics(Ctx()).level = currentLevel;
    RefreshIcon(true);
}

void InfectedGameManager::Open() {
    if (switching_) return;
    if (auto* gm = GameManager::Instance(Ctx()); gm && gm->CurrentState() != GameState::MainGame) return;
    if (tutorialDone || !introScreen)
        EnterMinigame();
    else
        introScreen->Open();
}

// The checks of Open are made again because this can be called directly, and the game state may
// have changed while the intro screen was open. Without a GameManager the state check is skipped.
void InfectedGameManager::EnterMinigame() {
    if (switching_) return;
    if (auto* gm = GameManager::Instance(Ctx()); gm && gm->CurrentState() != GameState::MainGame) return;
    if (introScreen && introScreen->IsOpen()) introScreen->CloseInstant();
    StartRoutine(SwitchToMinigame());
}

void InfectedGameManager::ReturnToGame() {
    if (switching_) return;
    if (auto* gm = GameManager::Instance(Ctx()); gm && gm->CurrentState() != GameState::Infection) return;
    StartRoutine(SwitchToMain());
}

void InfectedGameManager::PressBack() {
    // The back key inside the mini-game: phones send the app to the background, which the
    // desktop build leaves alone (the mini-game is left through its result screen).
}

void InfectedGameManager::CheckAchievementDisplay() {
    if (auto* am = AchievementManager::Instance(Ctx())) am->SetAchievementShown("cured", MinigameEnabled());
}

// Clamping means a custom animCurve only sees inputs from 0 to 1. The default starts and ends with
// zero slope: 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 gives exactly 0.5.
float InfectedGameManager::Curve(float t) const {
    t = Clamp01(t);
    if (animCurve) return animCurve(t);
    return t * t * (3 - 2 * t);
}

// Slides the main screen out to the right while the mini-game follows from the left, then starts
// the first game. The effect override count and the back stack entry taken here are given back in
// SwitchToMain, so the two routines must stay paired.
Routine InfectedGameManager::SwitchToMinigame() {
    switching_ = true;
    fromAd = false;
    auto* ui = UIManager::Instance(Ctx());
    if (ui) {
        ++ui->effectOverrideFlags;
        UIIndexID id;
        backIndex_ = id.Index(Ctx());
        ui->AddToStack(std::make_unique<UIGenericWrapper>([this] { PressBack(); }, backIndex_));
    }
    // The next offer is counted from entry, not from the end of the game. Resetting before
    // RefreshIcon is what hides the icon, since it shows at zero.
    mergesToNext = mergeInterval;
    RefreshIcon(false);
    if (onSwitchIn) onSwitchIn();
    auto* gm = GameManager::Instance(Ctx());
    if (gm) gm->SetCurrentState(GameState::Transitioning);
    mainRest_.clear();
    // A null panel still gets an entry, because PlaceMainPanels looks up rest positions by the
    // panel's index. This has to happen before the first shift, or the slid position would be
    // taken for the rest.
    for (Node* n : mainPanels) mainRest_.push_back(n ? n->position : Vec2{});
    if (minigamePanel) {
        minigameRest_ = {minigamePanel->position.x, minigamePanel->position.y};
        minigamePanel->SetActive(true);
    }
    // Clears the previous game before the slide, so its board, monster and score are not seen
    // coming in.
    ResetBeforeGame();
    // With the defaults, one second into the two second slide gives a = 0.5: the main panels stand
    // 768 to the right of their rest and the mini-game panel 768 left of its place, both at half
    // opacity.
    for (float t = 0; t < timeToTransition; t += Ctx().time.deltaTime) {
        const float a = Curve(timeToTransition > 0 ? t / timeToTransition : 1);
        PlaceMainPanels(a * gameOffset, 1 - a);
        if (transitionImage)
            transitionImage->offset = -a * gameOffset / std::max(1.0f, transitionImage->width);
        if (minigamePanel) minigamePanel->position.x = -(1 - a) * gameOffset;
        if (minigameGroup) minigameGroup->alpha = a;
        co_await NextFrame();
    }
    if (gm) gm->SetCurrentState(GameState::Infection);
    // The loop stops once t reaches the full time, so its last drawn frame falls short of the end.
    // The exact end positions are set here.
    PlaceMainPanels(gameOffset, 0);
    if (minigamePanel) minigamePanel->position.x = 0;
    if (minigameGroup) minigameGroup->alpha = 1;
    switching_ = false;
    // Sets currentState to PreGame, which Tutorial checks for, so it has to come before that
    // routine is started.
    StartNewGame();
    if (!tutorialDone) StartRoutine(Tutorial());
}

// Positions are worked out from the recorded rest, not from where a panel stands now, so calling
// this every frame does not add the shifts up. A shift of 0 with alpha 1 restores the main screen.
void InfectedGameManager::PlaceMainPanels(float shift, float alpha) {
    for (size_t i = 0; i < mainPanels.size(); ++i) {
        if (!mainPanels[i]) continue;
        const Vec2 rest = i < mainRest_.size() ? mainRest_[i] : mainPanels[i]->position;
        mainPanels[i]->position = {rest.x + shift, rest.y};
        if (i < mainPanelGroups.size() && mainPanelGroups[i]) mainPanelGroups[i]->alpha = alpha;
    }
}

// The slide of SwitchToMinigame in reverse: the same curve is used with a and 1 - a exchanged. The
// main panels come back to the positions recorded in mainRest_ on the way in.
Routine InfectedGameManager::SwitchToMain() {
    switching_ = true;
    auto* gm = GameManager::Instance(Ctx());
    if (gm) gm->SetCurrentState(GameState::Transitioning);
    if (onSwitchOut) onSwitchOut();
    if (gm) gm->ResolveTimeAway();
    for (float t = 0; t < timeToTransition; t += Ctx().time.deltaTime) {
        const float a = Curve(timeToTransition > 0 ? t / timeToTransition : 1);
        PlaceMainPanels((1 - a) * gameOffset, a);
        if (transitionImage)
            transitionImage->offset = -(1 - a) * gameOffset / std::max(1.0f, transitionImage->width);
        if (minigamePanel) minigamePanel->position.x = -a * gameOffset;
        if (minigameGroup) minigameGroup->alpha = 1 - a;
        co_await NextFrame();
    }
    if (minigamePanel) minigamePanel->SetActive(false);
    if (gm) gm->SetCurrentState(GameState::MainGame);
    PlaceMainPanels(0, 1);
    if (auto* ui = UIManager::Instance(Ctx())) {
        // Undoes the single increment made on entry. Other holders of the override keep theirs,
        // and the count cannot drop below zero.
        ui->effectOverrideFlags = std::max(0, ui->effectOverrideFlags - 1);
        ui->RemoveFromStack(backIndex_);
    }
    backIndex_ = -1;
    switching_ = false;
    // Comes last, so that the receivers run with the state back at MainGame, the panels at rest
    // and the back entry removed.
    GrantRewards();
}

// Takes the list into a local and empties both queues before the first receiver runs. A receiver
// that queues new rewards cannot disturb the loop, and a save made meanwhile does not list these
// levels as owed. A reward whose action finds no receiver is logged and not queued again.
void InfectedGameManager::GrantRewards() {
    std::vector<InfectionReward> due = std::move(rewardsToConsume);
    rewardsToConsume.clear();
    owedLevels.clear();
    for (const InfectionReward& r : due)
        if (!Bindings::Game().Invoke(Ctx(), r.action, r.value))
            Ctx().log.Warning("Infection reward \"" + r.shortDesc + "\" names no receiver " + r.action);
}

// --- A game ---------------------------------------------------------------------------------

float InfectedGameManager::GameLength() {
    if (!Ctx().remote) return defaultMaxTime;
    const float t = Ctx().remote->GetFloat("match3Time", defaultMaxTime);
    // A typo in the remote file must not make a game that never ends or ends at once.
    if (!std::isfinite(t) || t < kMinRemoteTime || t > kMaxRemoteTime) {
        Ctx().log.Warning(
            Format("Remote \"match3Time\" {0} is outside {1} to {2} seconds; the game lasts {3}", t,
                   kMinRemoteTime, kMaxRemoteTime, defaultMaxTime));
        // A bad value is replaced, not clamped: 700 gives defaultMaxTime, not 600. Exactly 5 and
        // exactly 600 are accepted. NaN needs the isfinite test, as it would pass both
        // comparisons.
        return defaultMaxTime;
    }
    return t;
}

void InfectedGameManager::SetHealthBar(float fraction) {
    if (healthBar) healthBar->fillAmount = Clamp01(fraction);
}

// Expects ResetBeforeGame to have run, since the score, the hits in flight and the old figure are
// cleared there and not here. The clock is filled but stands still in PreGame until the first
// move.
void InfectedGameManager::StartNewGame() {
    maxTime = remainingTime = GameLength();
    maxHealth = currentHealth = GetHealthAtLevel(0);
    infectedLevel = 0;
    if (healthBarRoot) healthBarRoot->SetActive(true);
    SetHealthBar(1);
    SetupAvatar();
    if (board) board->StartGame();
    currentState = InfectedGameState::PreGame;
    ending_ = false;
    dying = false;
    if (timeText) timeText->text = Format("{0}s", static_cast<int>(std::nearbyint(remainingTime)));
    if (timeBar) timeBar->fillAmount = 1;
}

// Destroys the figure's node as well as dropping the pointer, unlike Death, which leaves the
// figure alive to walk off. The time bar stays hidden until RegisterMoveMade shows it.
void InfectedGameManager::ResetBeforeGame() {
    score = currentScoreDisplay = 0;
    if (scoreText) scoreText->text.clear();
    if (healthBarRoot) healthBarRoot->SetActive(false);
    if (board) board->ClearBoard();
    if (avatar_) avatar_->GetNode().Destroy();
    avatar_ = nullptr;
    if (timeBarRoot) timeBarRoot->SetActive(false);
    incomingHits = 0;
    actionInProgress = false;
    matchesThisMove = 0;
    ShowHand(false);
}

void InfectedGameManager::QuickRestart() {
    if (resultScreen) resultScreen->CloseInstantly();
    ResetBeforeGame();
    StartNewGame();
    // Neither call above touches fromAd, and only the next entry from the main screen clears it.
    // Until then GameEnd passes false as the last argument of Display.
    fromAd = true;
}

// Overwrites avatar_ without destroying the figure it held, so ResetBeforeGame or Death must have
// cleared it first. When no monster can be chosen avatar_ stays null, and Hit then does no damage.
void InfectedGameManager::SetupAvatar() {
    if (!monsterHolder) return;
    auto* gm = GameManager::Instance(Ctx());
    if (!gm || gm->worlds.empty() || gm->TotalMonsters() == 0) return;
    const int highest = gm->highestReached;
    const int index = highest <= 0 ? 0 : Ctx().random.Range(0, highest);
    avatar_ = InfectedAvatar::Create(Ctx(), monsterHolder, gm->CurrentWorld().GetAvatar(index), monsterScale);
}

void InfectedGameManager::GameEnd() {
    // Makes a second call harmless: games played, the score sum and the stats are counted once per
    // game.
    if (currentState == InfectedGameState::PostGame) return;
    currentState = InfectedGameState::PostGame;
    ShowHand(false);
    if (board) board->SetGameIsOver(true);
    InfectionStatics& st = Statics(Ctx());
    ++st.gamesPlayed;
    st.scoreSum += score;
    if (auto* stats = StatTracker::Instance(Ctx())) {
        if (stats->GetStat("infectHiscore") < score) stats->SetStat("infectHiscore", score);
        // Incremented before it is read, so the milestone test includes the game just finished.
        // The match is exact, which means each milestone is reported only by the game that reaches
        // it.
        stats->IncrementStat("infectGames", 1);
        const double games = stats->GetStat("infectGames");
        for (double m : playMilestones)
            if (games == m) {
                AnalyticsManager::NewEvent(
                    Ctx(), "Infection:GamesPlayed_" + std::to_string(static_cast<long long>(m)));
                break;
            }
    }
    if (resultScreen) resultScreen->Display(score, infectedLevel, !fromAd);
}

// --- The board's and the attacks' hooks ------------------------------------------------------

void InfectedGameManager::RegisterActionInProgress(bool inProgress) {
    actionInProgress = inProgress;
    if (!inProgress) {
        // The match count spans a whole cascade and starts again only when the board reports that
        // it has settled.
        matchesThisMove = 0;
        if (fadeCombo) fadeCombo();
    }
}

void InfectedGameManager::RegisterMoveMade() {
    tutorialDone = true;
    if (tutorialOverlay) tutorialOverlay->SetActive(false);
    ShowHand(false);
    if (timeBarRoot) timeBarRoot->SetActive(true);
    // The first move starts the clock, because Update counts down only in InGame. Later moves skip
    // this block.
    if (currentState == InfectedGameState::PreGame) {
        currentState = InfectedGameState::InGame;
        // Idle hints are for track levels 0 to 4. promptRunning_ prevents a second loop while one
        // from an earlier game has not yet finished.
        if (currentLevel <= 4 && !promptRunning_) StartRoutine(MovePrompt());
    }
    ++matchesThisMove;
    // The combo readout starts with the sixth match of a cascade.
    if (matchesThisMove > 5 && showCombo) showCombo(matchesThisMove);
}

// Asking uses it up: the flag is set as soon as the answer is yes, so call this only when the
// chain will really be forced. It needs track level 0 and at most 15 seconds left.
bool InfectedGameManager::ShouldForceChain() {
    InfectionStatics& st = Statics(Ctx());
    if (st.hasForcedChain || remainingTime > 15 || currentLevel > 0) return false;
    st.hasForcedChain = true;
    return true;
}

void InfectedGameManager::Attack(const std::string& attackId, Vec3 from) {
    if (attackManager) attackManager->Attack(attackId, {from.x, from.y});
}

void InfectedGameManager::RegisterIncomingAttack() {
    ++incomingHits;
    // More attacks in flight than the monster can take: cascades wait for the next monster.
    if (incomingHits > currentHealth && board) board->SetLocked(true);
}

void InfectedGameManager::Hit() {
    // Counted down before the early return below, because EndWhenSettled waits for this to reach
    // zero even when the hit does no damage.
    incomingHits = std::max(0, incomingHits - 1);
    if (dying || !avatar_) return;  // late hits on a monster being cured change nothing
    // The last point of health goes through Death rather than the ordinary hit, so the figure is
    // cured without shaking first.
    if (currentHealth <= 1) {
        currentHealth = 0;
        SetHealthBar(0);
        Death();
    } else {
        --currentHealth;
        SetHealthBar(maxHealth > 0 ? static_cast<float>(currentHealth) / maxHealth : 0);
        avatar_->Hit();
    }
}

// The order matters: the score uses infectedLevel before it is raised, and CureSequence uses the
// raised value for the next monster's health. Curing the first monster scores 100 at level 0, and
// the next one has 1 + 7 = 8 health.
void InfectedGameManager::Death() {
    if (dying || !avatar_) return;
    dying = true;
    score += static_cast<float>(GetScoreAtLevel(infectedLevel));
    if (auto* stats = StatTracker::Instance(Ctx())) stats->IncrementStat("cured", 1);
    ++Statics(Ctx()).cured;
    avatar_->Cure();  // it walks off and goes by itself
    avatar_ = nullptr;
    if (board) board->SetLocked(true);
    ++infectedLevel;
    StartRoutine(CureSequence());
}

// dying stays true until the very end, so attacks landing in the 0.25 seconds after the new
// monster appears do not hurt it. The board is unlocked in the same step that makes the monster
// vulnerable.
Routine InfectedGameManager::CureSequence() {
    co_await WaitSeconds(kNewMonsterAfter);
    maxHealth = currentHealth = GetHealthAtLevel(infectedLevel);
    SetHealthBar(1);
    SetupAvatar();
    co_await WaitSeconds(kUnlockAfter);
    if (board) board->SetLocked(false);
    dying = false;
}

// Runs after the clock has reached zero while currentState is still InGame, so late hits can still
// cure a monster and add to the score. kEndWaitMax bounds the wait in case a hit or a cascade
// never reports back.
Routine InfectedGameManager::EndWhenSettled() {
    // The last attacks still count: wait for them and the running cascade, but not forever.
    float waited = 0;
    while ((incomingHits > 0 || actionInProgress) && waited < kEndWaitMax) {
        co_await NextFrame();
        waited += Ctx().time.deltaTime;
    }
    GameEnd();
}

void InfectedGameManager::Update(float dt) {
    if (grantOnNextFrame_) {
        auto* gm = GameManager::Instance(Ctx());
        // Rewards restored by Load wait here until the main game is running. Without a GameManager
        // they are granted at once.
        if (!gm || gm->CurrentState() == GameState::MainGame) {
            grantOnNextFrame_ = false;
            GrantRewards();
        }
    }
    if (score > 0) {
        // Closes a share of the gap each frame: at 60 frames a second that is 6/60, a tenth. The
        // cap of 1 keeps a long frame from overshooting the score.
        currentScoreDisplay += (score - currentScoreDisplay) * std::min(1.0f, dt * 6);
        if (scoreText) scoreText->text = PostMatchReward::FormatScore(currentScoreDisplay);
    }
    if (currentState == InfectedGameState::InGame && !ending_) {
        remainingTime = std::max(0.0f, remainingTime - dt);
        if (timeText) timeText->text = Format("{0}s", static_cast<int>(std::nearbyint(remainingTime)));
        if (timeBar) timeBar->fillAmount = maxTime > 0 ? remainingTime / maxTime : 0;
        if (remainingTime <= 0) {
            // Set before the routine starts, and it also stops this block from running again, so
            // only one EndWhenSettled is started per game.
            ending_ = true;
            StartRoutine(EndWhenSettled());
        }
    }
}

// --- Tutorial and move prompt ----------------------------------------------------------------

void InfectedGameManager::ShowHand(bool show) {
    if (tutorialHand) tutorialHand->SetActive(show);
}

// Returns false and leaves the hand as it was when the board has no move to suggest.
bool InfectedGameManager::PlaceHandOnBestMove() {
    if (!board || !tutorialHand) return false;
    std::optional<MatchHint> hint = board->BestMoveHint();
    if (!hint) return false;
    tutorialHand->SetWorldPosition({hint->position.x, hint->position.y});
    if (handAnimator) handAnimator->SetBool("Horizontal", hint->horizontal);
    ShowHand(true);
    return true;
}

Routine InfectedGameManager::Tutorial() {
    co_await NextFrame();
    // Checked after the one frame wait, since a move made in the meantime ends the need for a
    // tutorial.
    if (tutorialDone || currentState != InfectedGameState::PreGame) co_return;
    if (tutorialOverlay) tutorialOverlay->SetActive(true);
    PlaceHandOnBestMove();
}

// Shows the hand after five seconds without activity. Dragging, a locked board or a board that
// cannot move sets the idle time back to zero, so only time in which the player could have moved
// is counted.
Routine InfectedGameManager::MovePrompt() {
    promptRunning_ = true;
    float idle = 0;
    while (currentState == InfectedGameState::InGame) {
        idle += Ctx().time.deltaTime;
        if (!board || board->AnyDragging() || !board->CanMove() || board->Locked()) idle = 0;
        const bool handShown = tutorialHand && tutorialHand->ActiveSelf();
        if (!handShown && idle >= kIdleHintSeconds) {
            PlaceHandOnBestMove();
            // Reset even if no hint was found, so the board is asked for one again after another
            // five seconds instead of every frame.
            idle = 0;
        }
        co_await NextFrame();
    }
    ShowHand(false);
    promptRunning_ = false;
}

// --- Levels -----------------------------------------------------------------------------------

double InfectedGameManager::GetScoreAtLevel(int level) {
    if (level <= 0) return 100;
    const double l = level;
    return 50 * l * l + 50 * l + 100;
}

// The experience needed to reach the given level from the one before, not a running total. Callers
// pass level + 1: leaving level 0 takes 750, leaving level 1 takes 1500.
double InfectedGameManager::GetXpForLevel(int level) {
    if (level <= 0) return 500;
    const double l = level;
    return 250 * l * l + 500;
}

// Past the end of infectionRewards the repeating list is cycled. With 3 fixed and 2 repeating
// rewards, level 6 gives (6 - 3) % 2 = 1, the second repeating one. The pointer refers into the
// tables, so copy the reward if they may change.
const InfectionReward* InfectedGameManager::GetRewardAtLevel(int level) const {
    if (level < 0) return nullptr;
    const size_t l = static_cast<size_t>(level);
    if (l < infectionRewards.size()) return &infectionRewards[l];
    if (repeatingRewards.empty()) return nullptr;
    return &repeatingRewards[(l - infectionRewards.size()) % repeatingRewards.size()];
}

// Lists the levels left behind, not those reached. From level 0 with no experience, a gain of 2400
// pays 750 and then 1500: completed is {0, 1}, newLevel is 2 and 150 remains. A negative or
// non-finite gain counts as zero.
std::vector<int> InfectedGameManager::GetMilestonesReached(int startingLevel, double startingXp,
                                                           double xpGained, double& xpRemainder,
                                                           int& newLevel) {
    std::vector<int> completed;
    double total = startingXp + (std::isfinite(xpGained) && xpGained > 0 ? xpGained : 0);
    int level = startingLevel;
    while (total >= GetXpForLevel(level + 1)) {
        completed.push_back(level);
        total -= GetXpForLevel(level + 1);
        ++level;
    }
    xpRemainder = total;
    newLevel = level;
    return completed;
}

// Queues the rewards without granting them; GrantRewards does that later. rewardsToConsume and
// owedLevels must be filled together, because only the levels are saved. A level without a reward
// still counts as completed but is put in neither list.
std::vector<InfectionReward> InfectedGameManager::AddXpWithRewards(double xpToAdd) {
    double rest = 0;
    int level = 0;
    std::vector<int> completed = GetMilestonesReached(currentLevel, currentXp, xpToAdd, rest, level);
    currentLevel = level;
    currentXp = rest;
    Statics(Ctx()).level = currentLevel;
    std::vector<InfectionReward> earned;
    for (int l : completed)
        if (const InfectionReward* r = GetRewardAtLevel(l)) {
            earned.push_back(*r);
            rewardsToConsume.push_back(*r);
            owedLevels.push_back(l);
        }
    return earned;
}

// Applies the same level steps to the caller's own xp and level, without touching the manager or
// its rewards. Adding 100 to 700 at level 0 gives level 1 with 50 left, a requirement of 1500 and
// true.
bool InfectedGameManager::GetProgress(double& xp, int& level, double addedXp, double& requirementForNext) {
    xp += addedXp;
    bool gained = false;
    while (xp >= GetXpForLevel(level + 1)) {
        xp -= GetXpForLevel(level + 1);
        ++level;
        gained = true;
    }
    requirementForNext = GetXpForLevel(level + 1);
    return gained;
}

// --- Saving -----------------------------------------------------------------------------------

namespace {
std::string JoinLevels(const std::vector<int>& levels) {
    std::string out;
    for (int l : levels) {
        if (!out.empty()) out += ",";
        out += std::to_string(l);
    }
    return out;
}
// Skips bad entries instead of rejecting the text: "3,,x,5" gives 3 and 5. An entry must be a
// number from 0 to 999999 with nothing after it, so "7a" is dropped. Empty text gives an empty
// list.
std::vector<int> ParseLevels(const std::string& text) {
    std::vector<int> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        int v = 0;
        auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, v);
        if (ec == std::errc() && ptr == text.data() + end && v >= 0 && v < 1000000) out.push_back(v);
        start = end + 1;
    }
    return out;
}
}  // namespace

void InfectedGameManager::Save(SaveDictionary& saveData) {
    saveData["mergeToInfect"] = static_cast<int32_t>(mergesToNext);
    saveData["infectLvl"] = static_cast<int32_t>(currentLevel);
    saveData["infectXp"] = currentXp;
    saveData["infectTut"] = tutorialDone;
    // Levels completed whose rewards wait for the return to the board: a kill on the result
    // screen must not lose them.
    saveData["infectOwed"] = JoinLevels(owedLevels);
}

void InfectedGameManager::Load(const SaveDataWrapper& loadedData) {
    // A save without this key gets one full interval, not the doubled one that LoadDefault gives a
    // new player.
    mergesToNext = loadedData.LoadData("mergeToInfect", static_cast<int32_t>(mergeInterval));
    currentLevel = std::max(0, static_cast<int>(loadedData.LoadData("infectLvl", static_cast<int32_t>(0))));
    currentXp = loadedData.LoadData("infectXp", 0.0);
    // A NaN or negative value from the save would spoil all later level arithmetic, so progress
    // within the level restarts at zero while the level itself is kept.
    if (!std::isfinite(currentXp) || currentXp < 0) currentXp = 0;
    tutorialDone = loadedData.LoadData("infectTut", false);
    rewardsToConsume.clear();
    owedLevels.clear();
    // Only level numbers are stored, so each reward is looked up again in the tables configured
    // now. Levels that no longer have a reward are dropped from both lists.
    for (int l : ParseLevels(loadedData.LoadData("infectOwed", std::string())))
        if (const InfectionReward* r = GetRewardAtLevel(l)) {
            rewardsToConsume.push_back(*r);
            owedLevels.push_back(l);
        }
    grantOnNextFrame_ = !rewardsToConsume.empty();
    Statics(Ctx()).level = currentLevel;
    RefreshIcon(false);
}

void InfectedGameManager::LoadDefault() {
    currentLevel = 0;
    currentXp = 0;
    tutorialDone = false;
    mergesToNext = 2 * mergeInterval;  // a new player's first offer comes after twice the merges
    rewardsToConsume.clear();
    owedLevels.clear();
    Statics(Ctx()).level = 0;
    RefreshIcon(false);
}

}  // namespace lk
