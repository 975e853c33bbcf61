#include "presentation/UIScreen.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "presentation/UIManager.h"
#include "presentation/transitions/BaseTransition.h"
#include "presentation/transitions/ScreenTransitions.h"

namespace lk {

int UIIndexID::Index(GameContext& ctx) {
    if (!setup) {
        setup = true;
        index = UIManager::Shared(ctx).maxIndexSoFar++;
    }
    return index;
}

UIScreenWrapper::UIScreenWrapper(UIScreen* s)
    : screen(s), alive(s->GetNode().AliveToken()), screenIndex(s->ScreenID()) {}

bool UIScreenWrapper::ForceClose() {
    if (alive.expired()) return false;
    return screen->ForceClose();
}

bool UIScreenWrapper::IsUIScreen(int index) const {
    return screenIndex == index;
}

void UIScreen::Awake() {
    id.Index(Ctx());
}

// On first use rather than on waking: a screen is built before the screens' looks are read in.
void UIScreen::Setup() {
    setup_ = true;
    Node& n = GetNode();
    transition_ = n.GetComponent<BaseTransition>();
    if (!transition_) animator_ = n.GetComponent<Animator>();
    if (!transition_ && !animator_) {
        const ScreenTransitionLook look = UIManager::Shared(Ctx()).screenTransitions.For(n.name);
        transition_ = AddScreenTransition(&n, look);
    }
    group_ = n.GetComponent<Group>();
}

BaseTransition* UIScreen::Transition() {
    if (!setup_) Setup();
    return transition_;
}

bool UIScreen::Transitioning() {
    if (!setup_) Setup();
    if (transition_) return transition_->Transitioning();
    if (closeTween_ && Ctx().Tweens().IsRunning(closeTween_)) return true;
    return animator_ && animator_->CurrentState() != "Opened" && animator_->CurrentState() != "Closed" &&
           GetNode().ActiveSelf();
}

void UIScreen::BlockInput(bool on) {
    if (!group_) return;
    group_->interactable = on;
    group_->blocksRaycasts = on;
}

void UIScreen::FullyOut() {
    BlockInput(false);
    GetNode().SetActive(false);
}

void UIScreen::Open() {
    if (open_ || UIManager::Shared(Ctx()).allLocked) return;
    if (!setup_) Setup();
    Ctx().PlaySound("Popup", 1);
    if (closeTween_) Ctx().Tweens().Kill(closeTween_);
    closeTween_ = 0;
    GetNode().SetActive(true);
    open_ = true;
    // The card takes presses from its first frame; the board beneath gets none from now on.
    BlockInput(true);
    if (transition_)
        transition_->TransitionIn(false);  // takes over from a transition out still playing
    else if (animator_)
        animator_->SetBool("Open", true);
    if (auto* m = UIManager::Instance(Ctx())) m->AddToStack(this);
    GetNode().SetAsLastSibling();
    onOpen.Raise();
}

void UIScreen::Close() {
    if (!open_ || forcedOpen_) return;
    if (!setup_) Setup();
    Ctx().PlaySound("Click", 1);
    open_ = false;
    // The way out starts before anyone hears of the close, so that a listener that opens the
    // screen again takes over from it rather than being undone by it.
    std::weak_ptr<void> alive = GetNode().AliveToken();
    if (transition_) {
        transition_->TransitionOut(false, [this, alive] {
            if (!alive.expired() && !open_) FullyOut();
        });
    } else if (animator_) {
        animator_->SetBool("Open", false);
        closeTween_ = Ctx().Tweens().Delay(
            kCloseAnimationSeconds,
            [this] {
                closeTween_ = 0;
                if (!open_) FullyOut();
            },
            true, &GetNode());
    }
    if (auto* m = UIManager::Instance(Ctx())) m->RemoveFromStack(this);
    onClose.Raise();
}

void UIScreen::CloseInstant() {
    if (!open_ || forcedOpen_) return;
    Close();
    if (open_) return;  // a listener of the close opened it again
    if (closeTween_) Ctx().Tweens().Kill(closeTween_);
    closeTween_ = 0;
    if (transition_)
        transition_->TransitionOut(true);
    else if (animator_ && animator_->HasState("Closed"))
        animator_->Play("Closed");
    FullyOut();
}

bool UIScreen::ForceClose() {
    if (!canBeForcedClosed || forcedOpen_) return false;
    onForceClose.Raise();
    Close();
    return true;
}

}  // namespace lk
