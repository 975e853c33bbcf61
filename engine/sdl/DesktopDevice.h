#pragma once
#include "engine/platform/Device.h"

#include <functional>
#include <string>

namespace lk {

class SdlBackend;

// Device calls on a desktop: the window stands in for the phone's app.
class DesktopDevice : public Device {
  public:
    // backend may be null (no window): the window calls then do nothing.
    DesktopDevice(std::string dataFolder, SdlBackend* backend = nullptr,
                  std::function<void(const std::string&)> warn = {});

    void SendToBackground() override;
    void KeepScreenAwake(bool awake) override;
    void SetTargetFrameRate(int framesPerSecond) override;
    // A desktop has no reachability check of its own: connected, unless the player says not.
    bool IsNetworkReachable() override { return !offline; }
    void OpenURL(const std::string& url) override;
    std::string DataFolder() override { return dataFolder_; }
    // SDL's message box over the game's window; none without a window.
    int ShowMessageBox(const std::string& title, const std::string& message,
                       const std::vector<std::string>& buttons) override;

    // Whether a link is one we hand to the browser: http or https only.
    static bool IsWebLink(const std::string& url);

    bool offline = false;  // --offline

  private:
    std::string dataFolder_;
    SdlBackend* backend_;
    std::function<void(const std::string&)> warn_;
};

}  // namespace lk
