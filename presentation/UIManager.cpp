/*
 * Keeps the stack of open screens and sets the particles, backdrop, camera mask and hidden objects
 * to match it. Adding or removing a screen and setting a block flag lead to ManageParticles, which
 * works the whole look out afresh. Update polls the back button, which closes the top screen or,
 * with none open, sends the app to the background.
 */
#include "presentation/UIManager.h"

#include "engine/anim/Tween.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"
#include "presentation/UIParticles.h"

#include <algorithm>
#include <typeindex>

namespace lk {

UIManager* UIManager::Instance(GameContext& ctx) {
    return ctx.Instance<UIManager>();
}
UIManagerShared& UIManager::Shared(GameContext& ctx) {
    return ctx.Statics<UIManagerShared>();
}

void UIManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(UIManager)), this);
}

void UIManager::AddToStack(UIScreen* screen) {
    screens_.push_back(std::make_unique<UIScreenWrapper>(screen));
    ManageParticles();
}

void UIManager::AddToStack(std::unique_ptr<UIWrapper> wrapper) {
    screens_.push_back(std::move(wrapper));
    ManageParticles();
}

void UIManager::RemoveFromStack(int id) {
    if (screens_.empty()) return;
    // The usual case is the top screen, and then just that entry goes. Otherwise all lower entries
    // with the id are erased; an unknown id removes nothing.
    if (screens_.back()->IsUIScreen(id)) {
        screens_.pop_back();
    } else {
        screens_.erase(
            std::remove_if(screens_.begin(), screens_.end(), [id](auto& w) { return w->IsUIScreen(id); }),
            screens_.end());
    }
    ManageParticles();
}

void UIManager::RemoveFromStack(UIScreen* screen) {
    RemoveFromStack(screen->ScreenID());
}

bool UIManager::StackContains(int id) const {
    for (auto& w : screens_)
        if (w->IsUIScreen(id)) return true;
    return false;
}

bool UIManager::IsScreenClear() const {
    if (blockBack || blockClose) return false;
    return screens_.empty();
}

void UIManager::ForceCloseAll() {
    int closings = 0;
    while (!screens_.empty()) {
        // The loop ends only if ForceClose also takes the screen off the stack, so after 100
        // closings it gives up rather than spin forever.
        if (++closings > 100) {
            Ctx().log.Error("Screen Iterator Overflow!");
            return;
        }
        // A screen that refuses to close stops the run, and those beneath it stay open.
        if (!screens_.back()->ForceClose()) return;
    }
}

void UIManager::SetBlockBack(bool v) {
    blockBack = v;
    ManageParticles();
}

void UIManager::SetBlockClose(bool v) {
    blockClose = v;
    ManageParticles();
}

void UIManager::SetUILocked(bool locked) {
    Shared(Ctx()).allLocked = locked;
}

void UIManager::OnTutorialStart() {
    // The lock also makes later ManageParticles calls keep these objects hidden, even when no
    // screen is open.
    Shared(Ctx()).allLocked = true;
    for (Node* n : hideObjects)
        if (n) n->SetActive(false);
}

void UIManager::OnTutorialComplete() {
    Shared(Ctx()).allLocked = false;
    for (Node* n : hideObjects)
        if (n) n->SetActive(true);
}

void UIManager::ManageParticles() {
    const bool clear = !blockBack && !blockClose && screens_.empty();
    bool shown;
    // The override is how many open screens the effects put up with: at 1, one screen still shows
    // them (1 - 1 <= 0) and a second hides them.
    if (effectOverrideFlags <= 0)
        shown = clear;
    else
        shown = !blockBack && !blockClose && static_cast<int>(screens_.size()) - effectOverrideFlags <= 0;
    // Raised on every call that finds the interface clear, not just on the change, so listeners
    // must bear repeats.
    if (clear) Shared(Ctx()).OnUICleared.Raise();
    if (particles) particles->SetActive(shown);
    if (backParticles) {
        Node* top = shown ? nullptr : TopScreenNode();
        backParticles->Follow(top);
        backParticles->SetShowBackParticles(top != nullptr);
    }
    if (panelBacking) {
        float target = shown ? 0.0f : kBackdropOpacity;
        // Calls that leave the target alone do not restart a running fade.
        if (target != backdropTarget_) {
            backdropTarget_ = target;
            // The old fade goes first, or two would write the same alpha.
            if (backdropTween_) Ctx().Tweens().Kill(backdropTween_);
            Image* img = panelBacking;
            // Starting from the present alpha lets a fade turn round half-way without a jump.
            float from = img->color.a;
            if (target > 0) img->GetNode().SetActive(true);
            // It keeps presses from the board only while a screen is up, not while it fades away.
            img->raycastTarget = target > 0;
            TweenSettings s;
            s.duration = 0.125f;
            s.unscaled = true;
            s.ease = Ease::Linear;
            backdropTween_ = Ctx().Tweens().Run(
                s, [img, from, target](float t) { img->color.a = Lerp(from, target, t); },
                [this, img, target] {
                    backdropTween_ = 0;
                    // Switched off only once fully faded; switching off earlier would cut the fade
                    // short.
                    if (target <= 0) img->GetNode().SetActive(false);
                },
                &img->GetNode());
        }
    }
    cameraMask = shown ? normalMask : uiMask;
    for (Node* n : hideObjects)
        if (n) n->SetActive(clear && !Shared(Ctx()).allLocked);  // the tutorial keeps them away
}

Node* UIManager::TopScreenNode() const {
    if (screens_.empty()) return nullptr;
    auto* w = dynamic_cast<UIScreenWrapper*>(screens_.back().get());
    // The wrapper holds a plain pointer, so its alive token is checked before the screen is
    // touched. Other kinds of wrapper give no node.
    if (!w || w->alive.expired()) return nullptr;
    return &w->screen->GetNode();
}

void UIManager::Update(float) {
    if (!Ctx().Input().GetBackDown()) return;
    HandleBack();
}

void UIManager::HandleBack() {
    // blockBack stops the button altogether, while blockClose, tested after the stack, only keeps
    // the app from leaving: an open screen still closes.
    if (blockBack) return;
    if (!screens_.empty()) {
        screens_.back()->ForceClose();
        return;
    }
    if (blockClose) return;
    Ctx().log.Info("ClosingApp");
    if (Ctx().device) Ctx().device->SendToBackground();
}

}  // namespace lk
