/*
 * Builds a reward button and keeps its look in step with its state. A press goes through AdHub,
 * whose callback raises completeEvent, where the reward is bound. SetupFromStatus redraws it on
 * start, on a change of interactable and when the hub's availability event is raised.
 */
#include "game/rewards/AdButton.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/rewards/AdHub.h"
#include "presentation/Palette.h"
#include "presentation/UiKit.h"

namespace lk {

AdButton* AdButton::Create(Node* parent, const std::string& name, Vec2 pos, Vec2 size,
                           const std::string& placement) {
    Button* b = ui::PillButton(parent, name, pos, size, kFreeCaption, palette::Green);
    Node* n = &b->GetNode();
    auto* ad = n->AddComponent<AdButton>();
    ad->button = b;
    ad->id = placement;
    if (Node* label = n->FindChild("Label")) ad->statusText = label->GetComponent<Text>();
    return ad;
}

void AdButton::WatchButton() {
    if (!button) button = GetNode().GetComponent<Button>();
}

void AdButton::OnEnable() {
    // Clearing first keeps a single subscription however often the button is enabled.
    subs.Clear();
    subs.Add(AdHub::OnAvailabilityChange(Ctx()), [this] { SetupFromStatus(); });
}

void AdButton::OnDestroy() {
    // The subscribed lambda holds this, so it must not outlive the button.
    subs.Clear();
}

void AdButton::Start() {
    SetupFromStatus();
    WatchButton();
    // wired_ keeps a second pass from clearing handlers added to onClick since the first.
    if (button && !wired_) {
        // The press is the reward button's alone: whatever the control did before is replaced.
        button->onClick.Clear();
        button->onClick.Subscribe([this] { TriggerEvent(); });
        wired_ = true;
    }
}

void AdButton::SetInteractable(bool usable) {
    interactable = usable;
    SetupFromStatus();
}

void AdButton::SetupFromStatus() {
    WatchButton();
    if (statusText) statusText->text = kFreeCaption;
    // An unusable button turns grey, so the player sees why nothing happens.
    ui::SetUsable(button, interactable, palette::Green);
    if (freeSprite) freeSprite->SetActive(true);
}

void AdButton::TriggerEvent() {
    // The hub calls back before it returns, so completeEvent has been raised by the time
    // TriggerEvent ends.
    AdHub::SubmitAd(
        Ctx(), [this] { completeEvent.Raise(); }, id);
}

}  // namespace lk
