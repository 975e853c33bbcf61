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

}  // namespace lk
