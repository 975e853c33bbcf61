#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class UIScreen;
class Animator;
class BaseTransition;
class Group;

// A panel's identifier: numbered in the order of first use.
struct UIIndexID {
    bool setup = false;
    int index = 0;
    int Index(GameContext& ctx);
};

// An entry of the screen stack.
class UIWrapper {
  public:
    virtual ~UIWrapper() = default;
    virtual bool ForceClose() = 0;
    virtual bool IsUIScreen(int index) const = 0;
};

class UIScreenWrapper : public UIWrapper {
  public:
    explicit UIScreenWrapper(UIScreen* s);
    bool ForceClose() override;
    bool IsUIScreen(int index) const override;
    UIScreen* screen;
    std::weak_ptr<void> alive;
    int screenIndex;
};

// Any piece of interface that registers itself with a close action.
class UIGenericWrapper : public UIWrapper {
  public:
    UIGenericWrapper(std::function<void()> close, int id) : onCloseAction(std::move(close)), indexID(id) {}
    bool ForceClose() override {
        if (onCloseAction) onCloseAction();
        return true;
    }
    bool IsUIScreen(int index) const override { return index == indexID; }
    std::function<void()> onCloseAction;
    int indexID;
};

// A full-screen panel or popup with open and close transitions and events. The transition is
// the screen's own BaseTransition when it carries one, otherwise the one screens.json gives its
// name (or the default), made on first use.
class UIScreen : public Component {
  public:
    bool canBeForcedClosed = true;
    Event<> onOpen, onClose, onForceClose;
    UIIndexID id;
    // How long a screen with an animator of its own takes to close.
    static constexpr float kCloseAnimationSeconds = 0.1667f;

    bool IsOpen() const { return open_; }
    int ScreenID() { return id.Index(Ctx()); }
    void SetForcedOpen(bool v) { forcedOpen_ = v; }
    bool ForcedOpen() const { return forcedOpen_; }

    void Open();
    void Close();
    void CloseInstant();
    bool ForceClose();
    // The transition that brings the screen in and takes it out; null for a screen that
    // animates through an animator of its own.
    BaseTransition* Transition();
    // Whether the screen is still coming in or going out.
    bool Transitioning();
    std::string TypeName() const override { return "UIScreen"; }

  protected:
    void Awake() override;

  private:
    void Setup();
    void FullyOut();
    // Whether the screen takes presses and keeps them from the board beneath.
    void BlockInput(bool on);
    bool setup_ = false;
    BaseTransition* transition_ = nullptr;
    Animator* animator_ = nullptr;
    Group* group_ = nullptr;
    bool open_ = false;
    bool forcedOpen_ = false;
    uint64_t closeTween_ = 0;
};

}  // namespace lk
