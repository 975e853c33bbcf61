#pragma once
#include "engine/anim/Ease.h"
#include "engine/scene/Component.h"
#include "presentation/backdrops/BackdropData.h"

#include <deque>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class BackdropView;

// The battle's backdrop, which changes with every zone: the backgrounds come in a shuffled order
// that never shows the same one twice in a row, and each change slides the old picture a little
// to the left while the new one slides in after it and fades in.
class BackgroundManager : public Component {
  public:
    static BackgroundManager* Instance(GameContext& ctx);

    std::vector<BackdropLook> allBackgrounds;
    BackdropView* mainImage = nullptr;
    BackdropView* secondImage = nullptr;  // the incoming picture during a change
    Ease transitionCurve = Ease::InOutCubic;
    float transitionSpeed = 1;  // changes per second
    int currentIndex = 0;
    std::deque<int> upcoming;

    // Takes the next background of the queue (refilled when empty), starts the change to it and
    // returns its index.
    int NextBackground();
    // The same choice, shown at once.
    int SkipToNextBackground();
    // A fresh random order of every background, never starting with avoidAsStart (unless it is
    // the only one).
    void NewQueue(int avoidAsStart);
    // Background 0 and a fresh queue.
    void ResetToStart();

    // The queue as saved: "3,1", empty for an empty queue.
    std::string QueueText() const;
    // A saved background and queue. A background the game does not have shows the first one; a
    // queue naming a background it does not have, naming one twice or holding something that is
    // not a number is dropped for a fresh one. Each says why in a warning.
    void Restore(int background, const std::string& queue);

    bool Changing() const { return changing_; }
    float ChangeProgress() const { return progress_; }
    std::string TypeName() const override { return "BackgroundManager"; }

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    int Count() const { return static_cast<int>(allBackgrounds.size()); }
    int TakeNext();
    void Show(int index);  // at once, no change running
    void Step(float f);
    bool changing_ = false;
    float progress_ = 0;
};

}  // namespace lk
