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

// A full-screen panel or popup with open and close animation and events.
class UIScreen : public Component {
  public:
    bool canBeForcedClosed = true;
    Event<> onOpen, onClose, onForceClose;
    UIIndexID id;
    static constexpr float kCloseAnimationSeconds = 0.1667f;

    bool IsOpen() const { return open_; }
    int ScreenID() { return id.Index(Ctx()); }
    void SetForcedOpen(bool v) { forcedOpen_ = v; }
    bool ForcedOpen() const { return forcedOpen_; }

    void Open();
    void Close();
    void CloseInstant();
    bool ForceClose();
    std::string TypeName() const override { return "UIScreen"; }

  protected:
    void Awake() override;

  private:
    Animator* GetAnimator();
    void BuildDefaultAnimator();
    Animator* animator_ = nullptr;
    bool open_ = false;
    bool forcedOpen_ = false;
    uint64_t closeTween_ = 0;
};

}  // namespace lk
