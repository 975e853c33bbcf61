#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/tutorial/BasicTutorialStage.h"
#include "persistence/SaveData.h"

#include <vector>

namespace lk {

// Leads a new player through the first stages of play (a merge, the new monster, a fighter on
// an attack tile), tells the tutorial's participants when it starts and ends, and saves whether
// it is done. The board reports each stage's action; reports out of turn are ignored.
class BasicTutorialManager : public Component, public ISaveLoad {
  public:
    static BasicTutorialManager* Instance(GameContext& ctx);
    // The board's report that a stage's action happened; nothing without a tutorial.
    static void CompleteStage(GameContext& ctx, int stage);
    // Whether the game may go on as usual: true when the scene has no tutorial at all.
    static bool Completed(GameContext& ctx);

    bool tutorialCompleted = false;
    std::vector<BasicTutorialStage> basicTutorialStages;
    int currentStage = 0;
    // Whether a new game begins with the tutorial; tests of everything else start past it.
    bool startOnNewGame = true;
    // Raised after a stage began (its number) and when the whole tutorial is done (-1).
    Event<int> OnStageChange;

    bool TutorialCompleted() const { return tutorialCompleted; }
    // The tutorial is running: begun and not yet done.
    bool Running() const { return running_ && !tutorialCompleted; }
    void CompleteTutorialStage(int stage);
    void BeginTutorial();
    void CompleteTutorial();
    void LoadTutorial(bool completed);

    // Whether a save holds a game already played past the tutorial's first steps: monsters above
    // the first level, a level ever reached, merges made or gold earned.
    static bool SaveShowsProgress(const SaveDataWrapper& data);

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "BasicTutorialManager"; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Tell(bool start);
    bool running_ = false;
};

}  // namespace lk
