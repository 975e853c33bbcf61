#pragma once
#include "engine/platform/Device.h"

#include <functional>
#include <string>
#include <vector>

namespace lk {

class SdlBackend;

// Where the window was and how big, in screen coordinates.
struct WindowPlacement {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowPlacement& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Device calls on a desktop: the window stands in for the phone's app.
class DesktopDevice : public Device {
  public:
    // backend may be null (no window): the window calls then do nothing.
    DesktopDevice(std::string dataFolder, SdlBackend* backend = nullptr,
                  std::function<void(const std::string&)> warn = {});
    ~DesktopDevice() override;
    DesktopDevice(const DesktopDevice&) = delete;
    DesktopDevice& operator=(const DesktopDevice&) = delete;

    // The back key on the main screen: on a desktop the game asks whether to quit (set by the
    // window run); unset, the window is minimised, as a phone's app goes behind the home screen.
    std::function<void()> onBackAtTop;
    // The window lost (false) or got back (true) the keyboard focus.
    std::function<void(bool focused)> onFocusChange;

    // The window's place from the last run (window.json in the data folder), fitted onto a
    // display that is there now; nothing when none was kept or the file is unreadable.
    void RestoreWindowPlacement();
    // Keeps the window's place and size for the next run; a fullscreen or minimised window
    // keeps the place it had before.
    void RememberWindowPlacement();
    std::string PlacementFile() const { return dataFolder_ + "/window.json"; }

    // The file's text for a placement and back; false for a text that is not one.
    static std::string PlacementText(const WindowPlacement& p);
    static bool ParsePlacement(const std::string& text, WindowPlacement& out);
    // A kept placement moved and shrunk so that it lies wholly on the display it overlaps most
    // (the first display when it overlaps none), so a window never opens off every screen.
    static WindowPlacement FitToDisplays(WindowPlacement p, const std::vector<WindowPlacement>& displays);

    void SendToBackground() override;
    void KeepScreenAwake(bool awake) override;
    void SetTargetFrameRate(int framesPerSecond) override;
    // A desktop has no reachability check of its own: connected, unless the player says not.
    bool IsNetworkReachable() override { return !offline; }
    void OpenURL(const std::string& url) override;
    // The system's file manager on the folder (xdg-open on Linux); false where there is none.
    bool OpenFolder(const std::string& path) override;
    std::string DataFolder() override { return dataFolder_; }
    // SDL's message box over the game's window; none without a window.
    int ShowMessageBox(const std::string& title, const std::string& message,
                       const std::vector<std::string>& buttons) override;

    // Whether a link is one we hand to the browser: http or https only.
    static bool IsWebLink(const std::string& url);

    bool offline = false;  // --offline
    // The window's focus changed (the event watch calls it; tests may too).
    void NoteFocus(bool focused);
    // The window moved or changed size: an ordinary (not fullscreen, minimised or maximised)
    // window's place is noted, to keep and to come back to from fullscreen.
    void NotePlacement();
    bool HasWindowedPlacement() const { return hasWindowed_; }
    WindowPlacement WindowedPlacement() const { return windowed_; }
    // F11: fullscreen on the desktop's resolution and back to exactly the window it was.
    void ToggleFullscreen();

  private:
    std::string dataFolder_;
    SdlBackend* backend_;
    std::function<void(const std::string&)> warn_;
    bool watching_ = false;
    bool hasWindowed_ = false;
    WindowPlacement windowed_;
    bool hasBeforeFullscreen_ = false;
    WindowPlacement beforeFullscreen_;  // the window F11 made fullscreen, to go back to
};

}  // namespace lk
