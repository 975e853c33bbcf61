#pragma once
#include "engine/core/Event.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"

#include <string>

namespace lk {

class Button;
class GameContext;
class Node;
class Text;
class UIScreen;

// The player's reset: gold, the board, the upgrades and the zone are given up for prestige
// points, whose lasting multiplier raises every income after it. Gems, spirits, achievements,
// the infection level, the stories seen, the book and the lifetime statistics stay.
class PrestigeManager : public Component {
  public:
    // The reset is offered once it would pay at least this many points.
    static constexpr double kMinimumPoints = 1;

    // The screen's parts, wired by its builder.
    UIScreen* screen = nullptr;
    UIScreen* confirmScreen = nullptr;
    Node* icon = nullptr;        // the main screen's way in, shown only while a reset pays
    Text* toAddText = nullptr;   // points a reset gives now
    Text* heldText = nullptr;    // points held
    Text* multText = nullptr;    // multiplier now and after
    Text* topBarText = nullptr;  // the multiplier on the top bar
    Text* confirmText = nullptr;
    Button* resetButton = nullptr;

    // Resets done in this run, for the summary.
    int resetsThisRun = 0;

    static PrestigeManager* Instance(GameContext& ctx);

    double PointsToAdd() const;
    bool CanReset() const { return PointsToAdd() >= kMinimumPoints; }
    // The multiplier a reset now would leave.
    double MultiplierAfter() const;

    void OpenScreen();
    // The confirmation's button: the reset runs as soon as no merge is halfway through its glide
    // and the main board is up (at once, most of the time).
    void PressConfirm();
    // The whole reset, in its one order; false (and nothing changed) when it would pay nothing.
    bool Reset();
    // Shows the way in when a reset pays and the multiplier on the top bar.
    void Refresh();

    std::string TypeName() const override { return "PrestigeManager"; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    Routine ResetWhenSettled();
    bool BoardSettled() const;
    void RefreshScreen();
    EventToken currencyToken_;
    bool pending_ = false;
};

}  // namespace lk
