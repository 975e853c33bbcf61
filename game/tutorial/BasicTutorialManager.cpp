/*
 * Takes the first-run tutorial through its stages in order, one matching report at a time. Loading
 * decides whether it begins; beginning tells the ITutorial participants, then raises the first
 * stage's begin event. CompleteTutorialStage ends the current stage and opens the next, and after
 * the last one CompleteTutorial tells the participants again and raises -1. These steps share
 * currentStage, running_ and tutorialCompleted, which decide whether a call has any effect.
 */
#include "game/tutorial/BasicTutorialManager.h"

#include "engine/scene/GameContext.h"
#include "presentation/tutorial/ITutorial.h"

#include <charconv>
#include <cmath>
#include <string>
#include <typeindex>

namespace lk {

namespace {
// A new game's purse: more gold than this ever held means gold was earned.
constexpr double kStartingGold = 100;

// Reads a saved number stored either as an integer or as a double. No data, an absent key, a bool,
// a string and a NaN or infinite double give 0, which SaveShowsProgress takes as no progress.
double NumberAt(const SaveDataWrapper& data, const std::string& key) {
    const SaveDictionary* d = data.Data();
    if (!d) return 0;
    auto it = d->find(key);
    if (it == d->end()) return 0;
    if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
    if (auto* x = std::get_if<double>(&it->second)) return std::isfinite(*x) ? *x : 0;
    return 0;
}

// Any monster above the first level on the saved board.
bool BoardAboveFirstLevel(const std::string& board) {
    // A piece between commas counts only if the whole of it parses as a number. In "-1,0,2" the
    // first two are not above 0 and the third returns true. An empty board is one empty piece that
    // fails to parse, so the result is false.
    size_t at = 0;
    while (at <= board.size()) {
        size_t comma = board.find(',', at);
        if (comma == std::string::npos) comma = board.size();
        int level = -1;
        const char* first = board.data() + at;
        const char* last = board.data() + comma;
        auto [p, ec] = std::from_chars(first, last, level);
        if (ec == std::errc() && p == last && level > 0) return true;
        at = comma + 1;
    }
    return false;
}
}  // namespace

BasicTutorialManager* BasicTutorialManager::Instance(GameContext& ctx) {
    return ctx.Instance<BasicTutorialManager>();
}

void BasicTutorialManager::CompleteStage(GameContext& ctx, int stage) {
    if (auto* m = Instance(ctx)) m->CompleteTutorialStage(stage);
}

bool BasicTutorialManager::Completed(GameContext& ctx) {
    auto* m = Instance(ctx);
    return !m || m->TutorialCompleted();
}

void BasicTutorialManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(BasicTutorialManager)), this);
}

void BasicTutorialManager::OnDestroy() {
    Ctx().ForgetInstance(this);
}

void BasicTutorialManager::Tell(bool start) {
    for (ITutorial* t : ObjectFinder::FindAll<ITutorial>(Ctx())) {
        if (start)
            t->OnTutorialStart();
        else
            t->OnTutorialComplete();
    }
}

// Loading as completed only sets the flag: participants get no notice and OnStageChange is not
// raised.
void BasicTutorialManager::LoadTutorial(bool completed) {
    tutorialCompleted = completed;
    if (!completed) BeginTutorial();
}

void BasicTutorialManager::BeginTutorial() {
    if (tutorialCompleted || running_) return;
    // Set before anyone is told, so a participant that calls BeginTutorial again is turned away by
    // the guard above.
    running_ = true;
    Tell(true);
    if (currentStage >= 0 && currentStage < static_cast<int>(basicTutorialStages.size())) {
        basicTutorialStages[static_cast<size_t>(currentStage)].onTutorialBegin.Raise();
        OnStageChange.Raise(currentStage);
    } else {
        // A tutorial with no stages has nothing to show: done at once.
        CompleteTutorial();
    }
}

void BasicTutorialManager::CompleteTutorialStage(int stage) {
    if (tutorialCompleted || !running_ || stage != currentStage) return;
    if (stage < 0 || stage >= static_cast<int>(basicTutorialStages.size())) return;
    Ctx().log.Info("Completing stage " + std::to_string(stage));
    BasicTutorialStage& s = basicTutorialStages[static_cast<size_t>(stage)];
    if (stage == static_cast<int>(basicTutorialStages.size()) - 1) {
        s.onTutorialEnd.Raise();
        CompleteTutorial();
        return;
    }
    // The old stage's end actions run before the next one's begin actions, so a piece taken down
    // here can be put up again there.
    s.onTutorialEnd.Raise();
    ++currentStage;
    basicTutorialStages[static_cast<size_t>(currentStage)].onTutorialBegin.Raise();
    OnStageChange.Raise(currentStage);
}

void BasicTutorialManager::CompleteTutorial() {
    if (tutorialCompleted) return;
    // Set before the notices go out, so a participant asking Completed() already gets true and a
    // second call stops at the guard.
    tutorialCompleted = true;
    running_ = false;
    Tell(false);
    OnStageChange.Raise(-1);
}

bool BasicTutorialManager::SaveShowsProgress(const SaveDataWrapper& data) {
    if (NumberAt(data, "w0_highestReached") > 0) return true;
    if (NumberAt(data, "stat_merges") > 0) return true;
    if (NumberAt(data, "totalGold") > kStartingGold || NumberAt(data, "stat_goldEarned") > kStartingGold)
        return true;
    if (NumberAt(data, "timesReset") > 0) return true;
    return BoardAboveFirstLevel(data.LoadData("w0_levelData", std::string()));
}

// The stage number itself is not saved: leaving during stage 0 writes false, leaving during stage
// 1 writes true.
void BasicTutorialManager::Save(SaveDictionary& saveData) {
    // Once the first stage is behind the player, leaving counts as having seen it.
    saveData["tutCompleted"] = tutorialCompleted || currentStage > 0;
}

void BasicTutorialManager::Load(const SaveDataWrapper& loadedData) {
    bool completed = loadedData.LoadData("tutCompleted", true);
    // A board that was played on is never put through the tutorial again, whatever the flag
    // says: its stages assume a new board, and spawns would stay paused over a game in progress.
    if (!completed && SaveShowsProgress(loadedData)) {
        Ctx().log.Info("The saved game is played past the tutorial; it is taken as done");
        completed = true;
    }
    LoadTutorial(completed);
}

void BasicTutorialManager::LoadDefault() {
    LoadTutorial(!startOnNewGame);
}

}  // namespace lk
