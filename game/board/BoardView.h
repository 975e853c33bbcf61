#pragma once
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"

#include <functional>

namespace lk {

class AttackSlot;
class DynamicTrackingTarget;
class GameContext;
class Image;
class MergeSlot;
class Node;
class ParticleBurst;
class Text;

// What the board shows of its rules: the spawn ring, the bursts of a spawn, merge, revive and
// hit, the board's sounds, the income multiplier's line and the hint hand. It only listens to
// the board controller's events and reads its state; it never changes the game.
class BoardView : public Component {
  public:
    static BoardView* Instance(GameContext& ctx);

    Text* incomeMultLabel = nullptr;
    Image* spawnFill = nullptr;
    DynamicTrackingTarget* spawnIndicator = nullptr;
    ParticleBurst* mergeParticles = nullptr;
    ParticleBurst* hitParticles = nullptr;
    ParticleBurst* reviveParticles = nullptr;
    ParticleBurst* spawnParticles = nullptr;
    Node* hand = nullptr;
    // Sweep time (0..1) to the hand's place on its way (0..1).
    std::function<float(float)> handCurve;

    std::string TypeName() const override { return "BoardView"; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void ShowSpawnProgress(float fill);
    void ShowSpawnDisplay(MergeSlot* next);
    void ShowSpawned(MergeSlot* slot, bool second);
    void ShowMerged(MergeSlot* to, bool unlocked);
    void ShowGemEarned();
    void ShowSwapped();
    void ShowRevived(MergeSlot* slot, bool fromKnockout);
    void ShowHit(AttackSlot* slot);
    void ShowGlobalMult(double mult);
    void ShowIncomeMultRaised();
    bool ScreenClear();
    Routine DirectToAssign();
};

}  // namespace lk
