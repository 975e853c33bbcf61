#include "engine/sdl/DesktopDevice.h"

#include "engine/sdl/SdlBackend.h"

#include <SDL.h>

#include <cctype>

namespace lk {

DesktopDevice::DesktopDevice(std::string dataFolder, SdlBackend* backend,
                             std::function<void(const std::string&)> warn)
    : dataFolder_(std::move(dataFolder)), backend_(backend), warn_(std::move(warn)) {}

void DesktopDevice::SendToBackground() {
    if (backend_ && backend_->Window()) SDL_MinimizeWindow(backend_->Window());
}

void DesktopDevice::KeepScreenAwake(bool awake) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void DesktopDevice::SetTargetFrameRate(int framesPerSecond) {
    if (backend_) backend_->SetTargetFrameRate(framesPerSecond);
}

bool DesktopDevice::IsWebLink(const std::string& url) {
    auto starts = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    // No spaces or control characters: the link goes to the system's opener as it stands.
    for (unsigned char ch : url)
        if (ch <= 0x20 || ch == 0x7f) return false;
    return true;
}

void DesktopDevice::OpenURL(const std::string& url) {
    if (!IsWebLink(url)) {
        if (warn_) warn_("Not opening a link that is not http or https: " + url);
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0 && warn_)
        warn_(std::string("Cannot open the browser: ") + SDL_GetError());
}

int DesktopDevice::ShowMessageBox(const std::string& title, const std::string& message,
                                  const std::vector<std::string>& buttons) {
    if (!backend_ || !backend_->Window() || buttons.empty() || buttons.size() > 3) return kNoMessageBox;
    // The dummy and offscreen drivers have no one to show an alert to.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) == "dummy" || std::string(driver) == "offscreen") return kNoMessageBox;
    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        data[i].buttonid = static_cast<int>(i);
        data[i].text = buttons[i].c_str();
        data[i].flags = 0;
    }
    // Enter presses the first button (the one the dialog wants pressed); Esc the last.
    data.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    data.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = backend_->Window();
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        if (warn_) warn_(std::string("No system alert, the game shows its own: ") + SDL_GetError());
        return kNoMessageBox;
    }
    if (pressed < 0 || pressed >= static_cast<int>(buttons.size())) return kDismissed;
    return pressed;
}

}  // namespace lk
