#pragma once
#include "presentation/UIScreen.h"

#include <functional>
#include <string>

namespace lk {

class Button;
class Node;
class Text;

// The options card: music, sound effects and reminders on and off, the game's version, the
// credits, the community and social pages, and the way to the redeem-code popup.
class OptionsMenu : public UIScreen {
  public:
    // The preferences int the reminders read: absent counts as 2, 0 or below means off.
    static constexpr const char* kNotificationsPref = "notificationsEnabled";
    static constexpr int kNotificationsDefault = 2;

    // Each switch shows exactly one of its two looks.
    Node* musicDisable = nullptr;
    Node* sfxDisable = nullptr;
    Node* notificationDisable = nullptr;
    Node* musicEnable = nullptr;
    Node* sfxEnable = nullptr;
    Node* notificationEnable = nullptr;
    Node* cheatButton = nullptr;
    UIScreen* creditsPopup = nullptr;
    Text* versionText = nullptr;

    std::string version = LAIRKEEP_VERSION;
    std::string communityUrl;  // the community chat's invitation page
    std::string socialUrl;     // the game's social-media profile
    // Opens the redeem-code popup; the scene binds it.
    std::function<void()> openCodes;
    // Opens the player's settings card; the scene binds it.
    std::function<void()> openSettings;
    // The save's way to another device and the bug report; the scene binds them.
    std::function<void()> exportSave, importSave, reportProblem;

    static OptionsMenu* Instance(GameContext& ctx);
    // Whether reminders are on, as the preferences hold it now.
    static bool NotificationsOn(GameContext& ctx);

    // Shows every switch as the player left it, then opens the card.
    void Open();
    void ToggleMusic();
    void ToggleSFX();
    void ToggleNotifications();
    void OpenCredits();
    void OpenDiscord();
    void OpenSocialPage();
    void OpenCodes();
    void OpenSettings();
    void ExportSave();
    void ImportSave();
    void ReportProblem();
    std::string TypeName() const override { return "OptionsMenu"; }

  protected:
    void Awake() override;

  private:
    void ShowLooks();
    void OpenLink(const std::string& url);
};

}  // namespace lk
