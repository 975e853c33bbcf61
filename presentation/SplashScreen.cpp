#include "presentation/SplashScreen.h"

#include "engine/audio/AudioDevice.h"
#include "engine/run/Routine.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "presentation/AudioManager.h"

#include <algorithm>

namespace lk {

SplashShared& SplashScreen::Shared(GameContext& ctx) {
    return ctx.Statics<SplashShared>();
}

void SplashScreen::Start() {
    if (!splash) {
        Shared(Ctx()).complete = true;
        OnComplete(Ctx()).Raise();
        return;
    }
    StartRoutine(Run());
}

Routine SplashScreen::Run() {
    GameContext& c = Ctx();
    SplashShared& shared = Shared(c);
    shared.running = true;
    splash->SetActive(true);
    splash->SetAsLastSibling();  // over every board piece and card built before it
    volume_ = c.audio ? c.audio->MusicVolume() : 1;
    if (c.audio) c.audio->SetMusicVolume(0);
    if (auto* audio = AudioManager::Instance(c)) audio->IsolateSFX();
    effectsHeld_ = true;
    restored_ = false;
    c.time.timeScale = kTimeScale;
    // The wait is in real seconds: the game itself runs twice as fast behind the card.
    const double start = c.time.unscaledTime;
    while (c.time.unscaledTime - start < delayTime) {
        if (progressFill)
            progressFill->fillAmount =
                static_cast<float>(std::clamp((c.time.unscaledTime - start) / delayTime, 0.0, 1.0));
        co_await NextFrame();
    }
    if (progressFill) progressFill->fillAmount = 1;
    c.time.timeScale = 1;
    if (auto* audio = AudioManager::Instance(c)) audio->ReEnableSFX();
    effectsHeld_ = false;
    // About half a second: the card goes as the music comes back.
    float a = 0;
    while (a <= 1) {
        a += 2 * c.time.unscaledDeltaTime;
        const float shown = std::clamp(a, 0.0f, 1.0f);
        if (fadeGroup) fadeGroup->alpha = 1 - shown;
        if (c.audio) c.audio->SetMusicVolume(volume_ * shown);
        co_await NextFrame();
    }
    shared.running = false;
    shared.complete = true;
    c.log.Info("The opening card is gone");
    OnComplete(c).Raise();
    if (c.audio) c.audio->SetMusicVolume(volume_);
    restored_ = true;
    splash->Destroy();
    splash = nullptr;
}

// A splash taken down half-way (the game closed on it) leaves the speed and the sound as they were.
void SplashScreen::Restore() {
    if (restored_) return;
    restored_ = true;
    GameContext& c = Ctx();
    c.time.timeScale = 1;
    if (c.audio) c.audio->SetMusicVolume(volume_);
    if (effectsHeld_)
        if (auto* audio = AudioManager::Instance(c)) audio->ReEnableSFX();
    effectsHeld_ = false;
    Shared(c).running = false;
}

void SplashScreen::OnDestroy() {
    Restore();
}

}  // namespace lk
