#include "presentation/UIScreen.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "presentation/UIManager.h"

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
    GetAnimator();
}

Animator* UIScreen::GetAnimator() {
    if (!animator_) {
        animator_ = GetNode().GetComponent<Animator>();
        if (!animator_) BuildDefaultAnimator();
    }
    return animator_;
}

// A card that pops in and shrinks away; screens with their own animator keep theirs.
void UIScreen::BuildDefaultAnimator() {
    Node& n = GetNode();
    Group* g = n.GetComponent<Group>();
    if (!g) g = n.AddComponent<Group>();
    Node* card = n.FindChild("Card");
    Node* target = card ? card : &n;
    Vec2 rest = target->scale;
    animator_ = n.AddComponent<Animator>();
    Animator::State closed{"Closed", 0, false, true, [g](float) { g->alpha = 0; }, ""};
    Animator::State opening{"Opening",
                            0.22f,
                            false,
                            true,
                            [g, target, rest](float t) {
                                g->alpha = Evaluate(Ease::OutQuad, t);
                                target->scale = rest * (0.85f + 0.15f * Evaluate(Ease::OutBack, t));
                            },
                            "Opened"};
    Animator::State opened{"Opened",
                           0,
                           false,
                           true,
                           [g, target, rest](float) {
                               g->alpha = 1;
                               target->scale = rest;
                           },
                           ""};
    Animator::State closing{"Closing",
                            kCloseAnimationSeconds,
                            false,
                            true,
                            [g, target, rest](float t) {
                                g->alpha = 1 - t;
                                target->scale = rest * (1 - 0.1f * t);
                            },
                            "Closed"};
    animator_->AddState(closed);
    animator_->AddState(opening);
    animator_->AddState(opened);
    animator_->AddState(closing);
    animator_->SetDefaultState("Closed");
    animator_->AddTransition({"Closed", "Opening", "Open", true, false});
    animator_->AddTransition({"Closing", "Opening", "Open", true, false});
    animator_->AddTransition({"Opened", "Closing", "Open", false, false});
    animator_->AddTransition({"Opening", "Closing", "Open", false, false});
}

void UIScreen::Open() {
    if (open_ || UIManager::Shared(Ctx()).allLocked) return;
    Ctx().PlaySound("Popup", 1);
    if (closeTween_) Ctx().Tweens().Kill(closeTween_);
    closeTween_ = 0;
    GetNode().SetActive(true);
    GetAnimator()->SetBool("Open", true);
    open_ = true;
    if (auto* m = UIManager::Instance(Ctx())) m->AddToStack(this);
    GetNode().SetAsLastSibling();
    onOpen.Raise();
}

void UIScreen::Close() {
    if (!open_ || forcedOpen_) return;
    Ctx().PlaySound("Click", 1);
    GetAnimator()->SetBool("Open", false);
    open_ = false;
    if (auto* m = UIManager::Instance(Ctx())) m->RemoveFromStack(this);
    onClose.Raise();
    // Deactivate once the close animation has played, unless it was reopened meanwhile.
    closeTween_ = Ctx().Tweens().Delay(
        kCloseAnimationSeconds,
        [this] {
            closeTween_ = 0;
            if (!open_) GetNode().SetActive(false);
        },
        true, &GetNode());
}

void UIScreen::CloseInstant() {
    if (!open_ || forcedOpen_) return;
    Close();
    if (closeTween_) Ctx().Tweens().Kill(closeTween_);
    closeTween_ = 0;
    GetAnimator()->Play("Closed");
    GetNode().SetActive(false);
}

bool UIScreen::ForceClose() {
    if (!canBeForcedClosed || forcedOpen_) return false;
    onForceClose.Raise();
    Close();
    return true;
}

}  // namespace lk
