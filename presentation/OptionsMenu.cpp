/*
 * Carries out the presses on the options card and keeps its switches in step with the real state.
 * Each toggle plays a click, changes the audio manager or the preferences, then calls ShowLooks,
 * which reads the state back instead of keeping a copy. Web pages go through OpenLink, while
 * codes, settings, save transfer and problem reports call a function bound from outside and do
 * nothing if it is unset.
 */
#include "presentation/OptionsMenu.h"

#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "presentation/AudioManager.h"

#include <fmt/format.h>

#include <typeindex>

namespace lk {

namespace {
void ShowOne(Node* on, Node* off, bool isOn) {
    if (on) on->SetActive(isOn);
    if (off) off->SetActive(!isOn);
}
}  // namespace

OptionsMenu* OptionsMenu::Instance(GameContext& ctx) {
    return ctx.Instance<OptionsMenu>();
}

// Without preferences the default of 2 answers, so reminders count as on.
bool OptionsMenu::NotificationsOn(GameContext& ctx) {
    return (ctx.prefs ? ctx.prefs->GetInt(kNotificationsPref, kNotificationsDefault)
                      : kNotificationsDefault) > 0;
}

void OptionsMenu::Awake() {
    UIScreen::Awake();
    Ctx().RegisterInstance(std::type_index(typeid(OptionsMenu)), this);
    // Whoever opens the card, it shows the switches as they are now.
    subs.Add(onOpen, [this] { ShowLooks(); });
}

// With no audio manager nothing counts as muted, so both sound switches show their On look.
void OptionsMenu::ShowLooks() {
    auto* audio = AudioManager::Instance(Ctx());
    ShowOne(musicEnable, musicDisable, !(audio && audio->MusicMuted()));
    ShowOne(sfxEnable, sfxDisable, !(audio && audio->Muted()));
    ShowOne(notificationEnable, notificationDisable, NotificationsOn(Ctx()));
    if (versionText) versionText->text = fmt::format("Version {0}", version);
}

void OptionsMenu::Open() {
    ShowLooks();
    UIScreen::Open();
}

void OptionsMenu::ToggleMusic() {
    // The click is requested before the mute flips, so it plays under the old setting.
    AudioManager::Play(Ctx(), "Click", 1);
    if (auto* audio = AudioManager::Instance(Ctx())) audio->SetMusicMuted(!audio->MusicMuted());
    ShowLooks();
}

void OptionsMenu::ToggleSFX() {
    AudioManager::Play(Ctx(), "Click", 1);
    if (auto* audio = AudioManager::Instance(Ctx())) audio->SetMuted(!audio->Muted());
    ShowLooks();
}

void OptionsMenu::ToggleNotifications() {
    AudioManager::Play(Ctx(), "Click", 1);
    Prefs* prefs = Ctx().prefs;
    if (prefs) {
        const int was = prefs->GetInt(kNotificationsPref, kNotificationsDefault);
        // Writes 0 or 1, so the default of 2 does not come back once the player has pressed: 2
        // becomes 0, then 1, then 0 again.
        prefs->SetInt(kNotificationsPref, was <= 0 ? 1 : 0);
        // The choice must hold even if the game is killed before its next save.
        if (!prefs->Save()) Ctx().log.Warning("The reminders setting could not be written to disk");
    }
    ShowLooks();
}

void OptionsMenu::OpenCredits() {
    AudioManager::Play(Ctx(), "Click", 1);
    if (creditsPopup) creditsPopup->Open();
}

void OptionsMenu::OpenDiscord() {
    AudioManager::Play(Ctx(), "Click", 1);
    OpenLink(communityUrl);
}

void OptionsMenu::OpenSocialPage() {
    OpenLink(socialUrl);
}

void OptionsMenu::OpenCodes() {
    if (openCodes) openCodes();
}

void OptionsMenu::OpenSettings() {
    if (openSettings) openSettings();
}

void OptionsMenu::ExportSave() {
    if (exportSave) exportSave();
}

void OptionsMenu::ImportSave() {
    if (importSave) importSave();
}

void OptionsMenu::ReportProblem() {
    if (reportProblem) reportProblem();
}

void OptionsMenu::OpenLink(const std::string& url) {
    if (url.empty()) {
        Ctx().log.Warning("No address for this page in links.json");
        return;
    }
    if (Ctx().device) Ctx().device->OpenURL(url);
}

}  // namespace lk
