#include "presentation/FeedbackUI.h"

#include "engine/platform/Device.h"
#include "engine/run/Routine.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "presentation/AudioManager.h"
#include "presentation/Palette.h"
#include "presentation/UIManager.h"
#include "presentation/UiKit.h"

#include <fmt/format.h>

#include <algorithm>
#include <typeindex>

namespace lk {

FeedbackUI* FeedbackUI::Instance(GameContext& ctx) {
    return ctx.Instance<FeedbackUI>();
}

void FeedbackUI::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(FeedbackUI)), this);
}

void FeedbackUI::CheckReviewScreenOpen(int index) {
    if (hasRated || !AsksAt(index)) return;
    if (auto* ui = UIManager::Instance(Ctx()); ui && !ui->IsScreenClear()) return;
    OpenFeedbackScreen();
}

void FeedbackUI::OpenFeedbackScreen() {
    GameContext& c = Ctx();
    if (hasRated || !starVoteScreen) return;
    if (auto* ui = UIManager::Instance(c); ui && !ui->IsScreenClear()) return;
    // Rating means nothing to a player who cannot reach the store or the community.
    if (c.device && !c.device->IsNetworkReachable()) return;
    currentRating = 0;
    for (Image* s : stars)
        if (s) s->color = inactiveStar;
    if (notice) notice->GetNode().SetActive(false);
    ShowSubmit();
    starVoteScreen->Open();
}

void FeedbackUI::SelectRating(int rating) {
    AudioManager::Play(Ctx(), "Click", 0.25f);
    currentRating = std::clamp(rating, 0, kTopRating);
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i]) stars[i]->color = static_cast<int>(i) < currentRating ? activeStar : inactiveStar;
    if (currentRating > 0 && notice) notice->GetNode().SetActive(false);
    ShowSubmit();
}

// The button stays pressable while it looks disabled, so a press without stars can say why.
void FeedbackUI::ShowSubmit() {
    if (!submitButton) return;
    const Color c = SubmitEnabled() ? palette::Green : palette::Stone;
    ui::Recolor(submitButton->GetNode().GetComponent<Image>(), c.Shade(0.15f), c.Shade(-0.3f));
}

void FeedbackUI::Submit() {
    GameContext& c = Ctx();
    if (currentRating <= 0) {
        AudioManager::Play(c, "Negative", 1);
        if (notice) {
            notice->text = kPleaseRate;
            notice->GetNode().SetActive(true);
        }
        return;
    }
    hasRated = true;
    if (sendEvent) sendEvent(fmt::format("Rating:{0}_Stars", currentRating));
    if (saveNow) saveNow();
    if (starVoteScreen) starVoteScreen->Close();
    if (currentRating < kTopRating) {
        if (discordScreen) discordScreen->Open();
    } else {
        if (storePicture) storePicture->SetActive(true);
        if (rateScreen) rateScreen->Open();
    }
}

void FeedbackUI::OpenCommunity() {
    AudioManager::Play(Ctx(), "Click", 0.25f);
    if (!communityUrl.empty() && Ctx().device) Ctx().device->OpenURL(communityUrl);
    if (discordScreen) discordScreen->Close();
}

bool FeedbackUI::Waiting() const {
    return waitingMarker && waitingMarker->ActiveSelf();
}

void FeedbackUI::Rate() {
    AudioManager::Play(Ctx(), "Click", 0.25f);
    if (Waiting()) return;  // one request at a time
    if (forceStore && forceStore()) {
        if (!storeUrl.empty() && Ctx().device) Ctx().device->OpenURL(storeUrl);
        if (rateScreen) rateScreen->Close();
        return;
    }
    if (waitingMarker) waitingMarker->SetActive(true);
    StartRoutine(RateFlow());
}

Routine FeedbackUI::RateFlow() {
    GameContext& c = Ctx();
    const double asked = c.time.unscaledTime;
    const uint64_t request = ++reviewRequest_;
    reviewDone_ = false;
    if (requestReview) {
        // An answer to an earlier request finishes nothing.
        std::weak_ptr<void> alive = GetNode().AliveToken();
        requestReview([this, alive, request] {
            if (!alive.expired() && request == reviewRequest_) reviewDone_ = true;
        });
    } else {
        // No review flow of its own on this platform: the store page takes its place, and as
        // it never reports back, the waits run out.
        if (!storeUrl.empty() && c.device) c.device->OpenURL(storeUrl);
    }
    // Plain frame loops: the waits are in real seconds, whatever the game's speed.
    while (!reviewDone_ && c.time.unscaledTime - asked < kReviewWaitSeconds) co_await NextFrame();
    while (c.time.unscaledTime - asked < kRateScreenSeconds) co_await NextFrame();
    if (rateScreen) rateScreen->Close();
    if (waitingMarker) waitingMarker->SetActive(false);
}

void FeedbackUI::CheatOpen() {
    hasRated = false;
    if (auto* ui = UIManager::Instance(Ctx())) ui->ForceCloseAll();
    OpenFeedbackScreen();
}

}  // namespace lk
