/*
 * Drives the boost cycle from Waiting to Available to Active and back. Update draws an offer once
 * its time comes, the boost screen shows the supercharged form of it, and PressActivate leads
 * through StartBoost to BeginRun, which starts the RunBoost routine. That routine ends the run by
 * clock or by counted frame time and calls EndBoost, which schedules the next offer. A saved run
 * re-enters through ResumeSaved and shares BeginRun. Templates must be set before offers can
 * appear, and a receiver that was boosted must get its template's EndBoost before another boost
 * starts.
 */
#include "game/economy/BoostManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Format.h"
#include "engine/platform/Clock.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/StatTracker.h"
#include "game/rewards/AdButton.h"
#include "persistence/SaveRange.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "services/notifications/NotificationDisplay.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace lk {

namespace {
constexpr const char* kSuperText = "SUPERCHARGED";
constexpr const char* kHyperText = "HYPERCHARGED!";

// Counting is optional: without a StatTracker the boost still runs.
void Increment(GameContext& ctx, const char* stat) {
    if (auto* stats = StatTracker::Instance(ctx)) stats->IncrementStat(stat, 1);
}
}  // namespace

BoostManager* BoostManager::Instance(GameContext& ctx) {
    return ctx.Instance<BoostManager>();
}
BoostManagerShared& BoostManager::Shared(GameContext& ctx) {
    return ctx.Statics<BoostManagerShared>();
}

// Without a clock the time stands still at the default DateTime. A positive wait for an offer then
// never elapses, but a run still ends through its frame budget.
DateTime BoostManager::Now() const {
    return Ctx().clock ? Ctx().clock->Now() : DateTime();
}

void BoostManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(BoostManager)), this);
    // Passing the member through SetTemplates builds the dictionary for templates that were
    // assigned directly. The by-value parameter takes over the vector before the member is
    // assigned again, so nothing is lost.
    SetTemplates(std::move(boostTemplates));
    boostState = BoostState::Waiting;
    // The first offer of every start comes a little while in.
    nextBoostTime = Now().AddSeconds(Ctx().random.Range(kFirstOfferMin, kFirstOfferMax));
}

// The dictionary holds indexes into this vector, so changing boostTemplates directly leaves it
// stale. If a type occurs twice, the later entry wins. Pointers from GetTemplate do not outlive a
// call to this method.
void BoostManager::SetTemplates(std::vector<BoostTemplate> templates) {
    boostTemplates = std::move(templates);
    templateDictionary.clear();
    for (size_t i = 0; i < boostTemplates.size(); ++i) templateDictionary[boostTemplates[i].boostType] = i;
}

const BoostTemplate* BoostManager::GetTemplate(BoostType type) const {
    auto it = templateDictionary.find(type);
    return it == templateDictionary.end() ? nullptr : &boostTemplates[it->second];
}

// Works only in the Waiting state, so an offer on show is not redrawn and none appears during a
// run. An offer has no timeout here and stays Available until something else changes the state.
void BoostManager::Update(float) {
    if (boostState != BoostState::Waiting || !boostsUnlocked || boostTemplates.empty()) return;
    if (Now() < nextBoostTime) return;
    currentBoost = GetRandomBoost();
    ShowOffer();
}

void BoostManager::ShowOffer() {
    boostState = BoostState::Available;
    // A removal still pending from the previous boost would otherwise hide the button of this new
    // offer when its wait ends.
    if (removeRoutine_) StopRoutine(removeRoutine_);
    removeRoutine_ = 0;
    const BoostTemplate* t = GetTemplate(currentBoost.boostType);
    if (buttonIcon && t) buttonIcon->sprite = t->boostIcon;
    if (boostButton) boostButton->SetActive(true);
    if (buttonAnimator) buttonAnimator->SetTrigger("In");
    if (notificationObject) notificationObject->SetActive(true);
}

// Skips the "Out" animation, for when a resumed boost replaces an offer. Stopping the pending
// removal keeps it from acting on the button later.
void BoostManager::HideButtonNow() {
    if (removeRoutine_) StopRoutine(removeRoutine_);
    removeRoutine_ = 0;
    if (boostButton) boostButton->SetActive(false);
    if (notificationObject) notificationObject->SetActive(false);
}

BoostType BoostManager::PickType(float remainder) const {
    std::vector<ProbabilityPair<BoostType>> pairs;
    pairs.reserve(boostTemplates.size());
    for (const auto& t : boostTemplates) pairs.push_back({t.probability, t.boostType});
    if (pairs.empty()) return BoostType::Damage;
    const int picked = ProbabilityPair<BoostType>::Choose(pairs, remainder);
    // A negative index means that the remainder landed on no entry. The list is known to be
    // non-empty here, so size() - 1 is valid.
    return pairs[picked < 0 ? pairs.size() - 1 : static_cast<size_t>(picked)].result;
}

Boost BoostManager::GetRandomBoost() {
    float total = 0;
    for (const auto& t : boostTemplates) total += t.probability;
    // Scaling by the total means the weights need not add up to 1: with weights that sum to 8, a
    // draw of 0.5 gives a remainder of 4.
    const BoostType type = PickType(Ctx().random.Range(0.0f, 1.0f) * total);
    const BoostTemplate* t = GetTemplate(type);
    return t ? t->GetBoost(Ctx(), false) : Boost{};
}

Boost BoostManager::GetSuperBoost(BoostType type) const {
    const BoostTemplate* t = GetTemplate(type);
    if (!t) return Boost{type, true, {}};
    return t->GetBoost(Ctx(), true);
}

std::string BoostManager::FormatBoostText(BoostType type, float magnitude, float duration) const {
    const BoostTemplate* t = GetTemplate(type);
    return t ? t->FormatDescription(magnitude, duration) : std::string();
}

// Only the type of the drawn offer is used; magnitude and time come from the supercharged form,
// because that is what PressActivate starts. The state stays Available, so the screen can be
// closed and opened again.
void BoostManager::OpenBoostScreen() {
    if (boostState != BoostState::Available) return;
    const BoostTemplate* t = GetTemplate(currentBoost.boostType);
    if (!t) return;
    const Boost super = GetSuperBoost(currentBoost.boostType);
    const bool hyper = freeSupers > 0;
    // Must match the doubling in ActivateSuperBoost, or the text would promise another length than
    // the one that runs. With a free super, 30 seconds are shown and run as 60.
    const float time = super.boostData.time * (hyper ? 2.0f : 1.0f);
    if (boostTitle) boostTitle->text = t->title;
    if (boostImage) boostImage->sprite = t->boostIcon;
    if (boostImageBack) {
        boostImageBack->color = t->associatedColour.Shade(0.15f);
        boostImageBack->outlineColor = t->associatedColour.Shade(-0.6f);
    }
    if (boostText) boostText->text = FormatBoostText(currentBoost.boostType, super.boostData.magnitude, time);
    if (supercharged) supercharged->SetActive(true);
    if (superchargedText) superchargedText->text = hyper ? kHyperText : kSuperText;
    if (superchargedBack) superchargedBack->color = hyper ? palette::Gem : palette::Gold;
    if (freeSupersText) {
        freeSupersText->GetNode().SetActive(hyper);
        freeSupersText->text = Format("Free super boosts: {0}", freeSupers);
    }
    if (activateButton) activateButton->SetInteractable(true);
    if (boostScreen) boostScreen->Open();
}

void BoostManager::PressActivate() {
    // Once a boost has started the state is Active, so a second press neither spends another free
    // super nor restarts the run.
    if (boostState != BoostState::Available) return;
    if (freeSupers > 0) {
        --freeSupers;
        ActivateSuperBoost(true);
    } else {
        ActivateSuperBoost(false);
    }
}

void BoostManager::ActivateSuperBoost(bool hyperCharge) {
    const Boost super = GetSuperBoost(currentBoost.boostType);
    // StartBoost counts "boosts" as well, so a supercharged boost adds to both stats.
    Increment(Ctx(), "superBoosts");
    currentBoost.superCharged = true;
    StartBoost(super.boostType, super.boostData.magnitude, super.boostData.time * (hyperCharge ? 2.0f : 1.0f),
               hyperCharge);
}

void BoostManager::ActivateBoost(BoostType type, float magnitude, float duration) {
    StartBoost(type, magnitude, duration, false);
}

// Everything is validated before any state changes, so a boost that cannot start leaves a running
// one alone. The old run is stopped while runType_ still names it; BeginRun overwrites that field,
// and the neutral signal would then go to the wrong template.
void BoostManager::StartBoost(BoostType type, float magnitude, float duration, bool hyper) {
    const BoostTemplate* t = GetTemplate(type);
    if (!t || !std::isfinite(magnitude) || !std::isfinite(duration)) {
        Ctx().log.Warning(std::string("A ") + BoostTypeName(type) + " boost cannot start");
        return;
    }
    // A boost that still runs gives its receiver back first, or it would stay boosted for good.
    if (IsRunning()) StopRun(true);
    GameContext& ctx = Ctx();
    Increment(ctx, "boosts");
    ctx.PlaySound("Bonus", 0.333f);
    ++Shared(ctx).activations;

    boostState = BoostState::Active;
    currentBoost.boostType = type;
    currentBoost.boostData = {magnitude, duration};
    if (runningIcon) runningIcon->sprite = t->boostIcon;
    if (notificationObject) notificationObject->SetActive(false);
    // The button leaves with its animation only if it is on show. A removal already under way is
    // stopped first, so that only one is ever tracked by removeRoutine_.
    if (boostButton && boostButton->ActiveSelf()) {
        if (removeRoutine_) StopRoutine(removeRoutine_);
        removeRoutine_ = StartRoutine(RemoveButton());
    }
    if (boostScreen && boostScreen->IsOpen()) boostScreen->Close();

    t->ActivateBoost(ctx, magnitude);
    // A negative duration becomes 0. Such a boost still activates, and RunBoost ends it after the
    // next frame because the end time has already been reached.
    const double length = std::max(0.0f, duration);
    BeginRun(type, magnitude, length, Now().AddSeconds(length), length, hyper);
}

// Sets up the timing only; the caller has already activated the receiver and set the state. The
// duration is the full length that the bar measures, while the budget is the frame time still
// allowed. They are equal for a new boost, but a resumed one may have a duration of 60 and a
// budget of 25.
void BoostManager::BeginRun(BoostType type, float magnitude, double duration, const DateTime& end,
                            double budget, bool hyper) {
    runType_ = type;
    runMagnitude_ = magnitude;
    runDuration_ = duration;
    runEnd_ = end;
    runBudget_ = budget;
    runCounted_ = 0;
    runHyper_ = hyper;
    if (const BoostTemplate* t = GetTemplate(type); t && runningIconFillbar)
        runningIconFillbar->color = t->associatedColour;
    // Must be set before the routine runs, because SecondsLeft returns 0 while no boost is running
    // and the first display would be empty.
    running_ = true;
    runRoutine_ = StartRoutine(RunBoost());
}

Routine BoostManager::RunBoost() {
    if (boostRunningRoot) boostRunningRoot->SetActive(true);
    ShowRunning(SecondsLeft());
    // Ends on the clock (a long time in the background counts) or on the frames played, whichever
    // comes first.
    for (;;) {
        co_await NextFrame();
        // If the clock jumps 40 seconds ahead during a 30 second boost, this ends it. If the clock
        // is set back, the frame count below ends it after about 30 seconds of play.
        if (Now() >= runEnd_) break;
        runCounted_ += Ctx().time.deltaTime;
        if (runCounted_ > runBudget_) break;
        ShowRunning(SecondsLeft());
    }
    // Cleared before EndBoost so that it sees no running boost and does not call StopRun, which
    // would stop the very routine that is executing here.
    running_ = false;
    runRoutine_ = 0;
    EndBoost(runType_);
}

Routine BoostManager::RemoveButton() {
    co_await NextFrame();
    if (buttonAnimator) buttonAnimator->SetTrigger("Out");
    co_await WaitSeconds(kButtonOutSeconds);
    // The routine is about to finish, so its id is dropped to keep later code from stopping it.
    removeRoutine_ = 0;
    if (boostButton) boostButton->SetActive(false);
}

// Takes the stricter of the two limits: with 20 seconds left by the clock and 15 left in the frame
// budget, the result is 15.
double BoostManager::SecondsLeft() {
    if (!IsRunning()) return 0;
    const double byClock = DateTime::SecondsBetween(Now(), runEnd_);
    return std::max(0.0, std::min(byClock, runBudget_ - runCounted_));
}

double BoostManager::SecondsToNextOffer() {
    return std::max(0.0, DateTime::SecondsBetween(Now(), nextBoostTime));
}

void BoostManager::ShowRunning(double secondsLeft) {
    // Measured against the full length, so a 60 second boost resumed with 15 seconds left starts
    // at 0.25 instead of a full bar. The check on runDuration_ avoids dividing by zero.
    if (runningIconFillbar)
        runningIconFillbar->fillAmount =
            runDuration_ > 0 ? static_cast<float>(std::clamp(secondsLeft / runDuration_, 0.0, 1.0)) : 0.0f;
    if (!runningTimeText) return;
    const long long whole = WholeSecondsUp(secondsLeft);
    // shownSeconds_ starts at -1, which WholeSecondsUp cannot return, so the first call formats
    // the text.
    if (whole != shownSeconds_) {
        shownSeconds_ = whole;
        shownClock_ = ClockText(secondsLeft);
    }
    runningTimeText->text = shownClock_;
}

// Leaves boostState to the caller. Pass true when another boost is about to take over; EndBoost
// passes false because it sends the end signal itself, and the receiver would otherwise get it
// twice.
void BoostManager::StopRun(bool sendNeutral) {
    if (runRoutine_) StopRoutine(runRoutine_);
    runRoutine_ = 0;
    running_ = false;
    if (boostRunningRoot) boostRunningRoot->SetActive(false);
    if (sendNeutral)
        if (const BoostTemplate* t = GetTemplate(runType_)) t->EndBoost(Ctx());
}

// Also works as an early stop from outside. The end signal goes to the type given, so it should be
// the one that is running.
void BoostManager::EndBoost(BoostType type) {
    if (IsRunning()) StopRun(false);
    if (boostRunningRoot) boostRunningRoot->SetActive(false);
    boostState = BoostState::Waiting;
    nextBoostTime = Now().AddSeconds(kNextOfferSeconds);
    runHyper_ = false;
    if (const BoostTemplate* t = GetTemplate(type)) t->EndBoost(Ctx());
}

void BoostManager::UnlockBoosts() {
    boostsUnlocked = true;
    // An offer on show or a boost under way keeps its course; only a waiting cycle is rescheduled.
    if (boostState != BoostState::Waiting) return;
    // Replaces the time that was set earlier, even if that offer would have come sooner.
    nextBoostTime = Now().AddSeconds(Ctx().random.Range(kUnlockOfferMin, kUnlockOfferMax));
}

void BoostManager::AddFreeSuperBoosts(int toAdd) {
    // A negative amount takes free supers away, and the floor of 0 keeps the count valid: 2 plus
    // -5 gives 0.
    freeSupers = std::max(0, freeSupers + toAdd);
}

void BoostManager::PressBarButton() {
    switch (boostState) {
        case BoostState::Available:
            OpenBoostScreen();
            break;
        case BoostState::Active:
            NotificationDisplay::Show(Ctx(), "Boost running: " + ClockText(SecondsLeft()) + " left");
            break;
        case BoostState::Waiting:
            NotificationDisplay::Show(Ctx(), boostsUnlocked
                                                 ? "Next boost in " + ClockText(SecondsToNextOffer())
                                                 : std::string("Boosts are not unlocked yet"));
            break;
    }
}

long long BoostManager::WholeSecondsUp(double seconds) {
    // Negative, NaN and infinite input all give 0, which also keeps the cast to an integer
    // defined.
    return seconds > 0 && std::isfinite(seconds) ? static_cast<long long>(std::ceil(seconds)) : 0;
}

std::string BoostManager::ClockText(double seconds) {
    const long long s = WholeSecondsUp(seconds);
    // 61.2 seconds round up to 62 and read "1:02". Minutes are not carried into hours, so 3600
    // seconds read "60:00".
    return Format("{0}:{1:02}", s / 60, s % 60);
}

void BoostManager::Save(SaveDictionary& saveData) {
    saveData["superCooldown"] = static_cast<int32_t>(superCooldown);
    saveData["freeSupers"] = static_cast<int32_t>(freeSupers);
    saveData["boostsUnlocked"] = static_cast<int32_t>(boostsUnlocked ? 1 : 0);
    // -1 marks that no boost runs, and ResumeSaved then ignores the other boost keys. An offer on
    // show is not saved.
    if (!IsRunning() || boostState != BoostState::Active) {
        saveData["boostType"] = static_cast<int32_t>(-1);
        return;
    }
    // The earlier of the clock's end and what the frames still allow.
    const DateTime byFrames = Now().AddSeconds(std::max(0.0, runBudget_ - runCounted_));
    saveData["boostType"] = static_cast<int32_t>(runType_);
    saveData["boostMagnitude"] = static_cast<double>(runMagnitude_);
    saveData["boostDuration"] = runDuration_;
    // With 30 seconds left by the clock but 20 by frames, the saved end is 20 seconds from now.
    // The full length is stored separately so that the bar keeps its scale after a resume.
    saveData["boostEnd"] = SaveDateTime(std::min(runEnd_, byFrames));
    saveData["boostHyper"] = runHyper_;
}

void BoostManager::Load(const SaveDataWrapper& loadedData) {
    const SaveRange checked(loadedData, Ctx().log);
    superCooldown = checked.Count("superCooldown", static_cast<int32_t>(Ctx().random.Range(1, 3)));
    freeSupers = checked.Count("freeSupers", static_cast<int32_t>(freeSupers));
    boostsUnlocked = checked.Int("boostsUnlocked", 1, 0, 1) > 0;
    ResumeSaved(loadedData);
}

// Checks the saved values before touching any state, so a rejected save leaves the manager as it
// was. It bypasses StartBoost, so a resumed boost is not counted again in the stats or in
// activations and plays no start sound.
void BoostManager::ResumeSaved(const SaveDataWrapper& data) {
    // -1 is no boost running; a type the game does not know runs none either.
    const int32_t saved = data.LoadData("boostType", static_cast<int32_t>(-1));
    if (saved < -1 || saved >= kBoostTypeCount) {
        Ctx().log.Warning(Format("Saved \"boostType\" is {0}, not a boost; none runs", saved));
        return;
    }
    const int typeIndex = saved;
    if (typeIndex < 0) return;
    const BoostType type = static_cast<BoostType>(typeIndex);
    const BoostTemplate* t = GetTemplate(type);
    if (!t) return;
    const double magnitude = data.LoadData("boostMagnitude", 0.0);
    const double duration = data.LoadData("boostDuration", 0.0);
    const bool hyper = data.LoadData("boostHyper", false);
    const DateTime end = GetDateTime(data.LoadData("boostEnd", ""), DateTime(), &Ctx().log);
    if (!std::isfinite(magnitude) || !std::isfinite(duration) || !(duration > 0)) {
        Ctx().log.Warning("The saved boost is unreadable and is dropped");
        return;
    }
    const DateTime now = Now();
    if (end <= now) return;  // it ran out while the game was closed
    // A clock that went back cannot stretch a boost past its length.
    const double left = std::min(DateTime::SecondsBetween(now, end), duration);
    // The old boost has to be neutralised before the saved one activates, since a later end signal
    // could undo the new effect.
    if (IsRunning()) StopRun(true);
    HideButtonNow();
    boostState = BoostState::Active;
    currentBoost = Boost{type, true, {static_cast<float>(magnitude), static_cast<float>(duration)}};
    if (runningIcon) runningIcon->sprite = t->boostIcon;
    t->ActivateBoost(Ctx(), static_cast<float>(magnitude));
    // With a length of 60 and an end 25 seconds away, budget and end both give 25 seconds. If the
    // clock went back an hour, the end would be 3625 seconds away, and both are cut to 60.
    BeginRun(type, static_cast<float>(magnitude), duration, std::min(end, now.AddSeconds(left)), left, hyper);
}

void BoostManager::LoadDefault() {
    freeSupers = 0;
    superCooldown = Ctx().random.Range(2, 4);
    boostsUnlocked = true;
}

}  // namespace lk
