#pragma once
#include <string>
#include <vector>

namespace lk {

// An http or https address with no spaces or control characters: safe to hand to the system's
// opener as it stands.
bool IsWebLink(const std::string& url);

// Calls on the device the game runs on.
class Device {
  public:
    virtual ~Device() = default;
    // Leaves the game running behind the home screen (the back key on the main screen, on phones).
    virtual void SendToBackground() = 0;
    virtual void KeepScreenAwake(bool awake) = 0;
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;
    virtual bool IsNetworkReachable() = 0;
    // Opens a link in the system browser.
    virtual void OpenURL(const std::string& url) = 0;
    // Shows a folder of ours to the player in the system's file manager, without waiting for it.
    // False where there is none to hand it to: the folder is then only named to the player.
    virtual bool OpenFolder(const std::string& path) {
        (void)path;
        return false;
    }
    // The app's private folder for the save file and preferences.
    virtual std::string DataFolder() = 0;
    // Shows the system's own alert with up to three buttons and waits for the player's press.
    // Returns the pressed button's index, kNoMessageBox where no system alert can open (no
    // window, a headless run), or kDismissed when the alert was closed without a press.
    static constexpr int kNoMessageBox = -1;
    static constexpr int kDismissed = -2;
    virtual int ShowMessageBox(const std::string& title, const std::string& message,
                               const std::vector<std::string>& buttons) {
        (void)title, (void)message, (void)buttons;
        return kNoMessageBox;
    }
};

// Records every call, for tests.
class FakeDevice : public Device {
  public:
    void SendToBackground() override { ++sentToBackground; }
    void KeepScreenAwake(bool awake) override {
        screenAwake = awake;
        ++keepScreenAwakeCalls;
    }
    void SetTargetFrameRate(int framesPerSecond) override { targetFrameRate = framesPerSecond; }
    bool IsNetworkReachable() override { return networkReachable; }
    void OpenURL(const std::string& url) override {
        lastUrl = url;
        openedUrls.push_back(url);
    }
    bool OpenFolder(const std::string& path) override {
        openedFolders.push_back(path);
        return canOpenFolders;
    }
    std::string DataFolder() override { return dataFolder; }
    int ShowMessageBox(const std::string& title, const std::string& message,
                       const std::vector<std::string>& buttons) override {
        messageBoxes.push_back({title, message, buttons});
        return messageBoxAnswer;
    }

    struct Box {
        std::string title, message;
        std::vector<std::string> buttons;
    };
    std::vector<Box> messageBoxes;
    int messageBoxAnswer = kNoMessageBox;  // what the next alert answers
    int sentToBackground = 0;
    bool screenAwake = false;
    int keepScreenAwakeCalls = 0;
    int targetFrameRate = 0;  // 0 until set
    bool networkReachable = true;
    std::string lastUrl;
    std::vector<std::string> openedUrls;
    std::vector<std::string> openedFolders;  // every folder asked for, opened or not
    bool canOpenFolders = true;
    std::string dataFolder;
};

}  // namespace lk
