#pragma once
#include <string>
#include <vector>

namespace lk {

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
    // The app's private folder for the save file and preferences.
    virtual std::string DataFolder() = 0;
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
    std::string DataFolder() override { return dataFolder; }

    int sentToBackground = 0;
    bool screenAwake = false;
    int keepScreenAwakeCalls = 0;
    int targetFrameRate = 0;  // 0 until set
    bool networkReachable = true;
    std::string lastUrl;
    std::vector<std::string> openedUrls;
    std::string dataFolder;
};

}  // namespace lk
