#include "engine/sdl/DesktopDevice.h"

#include "engine/sdl/SdlBackend.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

namespace lk {

namespace {
// Sees the window's events as SDL queues them, beside the backend that routes them.
int WatchWindow(void* self, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT) {
        auto* dev = static_cast<DesktopDevice*>(self);
        if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) dev->NoteFocus(false);
        if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) dev->NoteFocus(true);
        if (e->window.event == SDL_WINDOWEVENT_MOVED || e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            dev->NotePlacement();
    }
    return 1;
}
}  // namespace

DesktopDevice::DesktopDevice(std::string dataFolder, SdlBackend* backend,
                             std::function<void(const std::string&)> warn)
    : dataFolder_(std::move(dataFolder)), backend_(backend), warn_(std::move(warn)) {
    if (backend_ && backend_->Window()) {
        SDL_AddEventWatch(WatchWindow, this);
        watching_ = true;
    }
}

DesktopDevice::~DesktopDevice() {
    if (watching_) SDL_DelEventWatch(WatchWindow, this);
}

void DesktopDevice::NoteFocus(bool focused) {
    if (onFocusChange) onFocusChange(focused);
}

namespace {
bool Ordinary(SDL_Window* window) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    return !(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED));
}
}  // namespace

void DesktopDevice::NotePlacement() {
    SDL_Window* window = backend_ ? backend_->Window() : nullptr;
    if (!window || !Ordinary(window)) return;
    WindowPlacement p;
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.w, &p.h);
    if (p.w <= 0 || p.h <= 0) return;
    windowed_ = p;
    hasWindowed_ = true;
}

void DesktopDevice::ToggleFullscreen() {
    SDL_Window* window = backend_ ? backend_->Window() : nullptr;
    if (!window) return;
    const bool leaving = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!leaving) {
        NotePlacement();
        beforeFullscreen_ = windowed_;
        hasBeforeFullscreen_ = hasWindowed_;
    }
    backend_->ToggleFullscreen();
    if (leaving && hasBeforeFullscreen_) {
        // Some window systems hand the window back at the desktop's size (and report that size
        // as it leaves fullscreen): set the size and place it had, so the picture is laid out
        // for it again.
        windowed_ = beforeFullscreen_;
        SDL_SetWindowSize(window, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    }
}

void DesktopDevice::SendToBackground() {
    if (onBackAtTop) {
        onBackAtTop();
        return;
    }
    if (backend_ && backend_->Window()) SDL_MinimizeWindow(backend_->Window());
}

std::string DesktopDevice::PlacementText(const WindowPlacement& p) {
    return nlohmann::json{{"x", p.x}, {"y", p.y}, {"width", p.w}, {"height", p.h}}.dump();
}

bool DesktopDevice::ParsePlacement(const std::string& text, WindowPlacement& out) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    auto field = [&j](const char* name, int& to) {
        auto it = j.find(name);
        if (it == j.end() || !it->is_number_integer()) return false;
        const auto v = it->get<long long>();
        if (v < -100000 || v > 100000) return false;
        to = static_cast<int>(v);
        return true;
    };
    WindowPlacement p;
    if (!field("x", p.x) || !field("y", p.y) || !field("width", p.w) || !field("height", p.h)) return false;
    if (p.w <= 0 || p.h <= 0) return false;
    out = p;
    return true;
}

WindowPlacement DesktopDevice::FitToDisplays(WindowPlacement p,
                                             const std::vector<WindowPlacement>& displays) {
    if (displays.empty()) return p;
    auto overlap = [&p](const WindowPlacement& d) {
        const long long w = std::min(p.x + p.w, d.x + d.w) - std::max(p.x, d.x);
        const long long h = std::min(p.y + p.h, d.y + d.h) - std::max(p.y, d.y);
        return w > 0 && h > 0 ? w * h : 0;
    };
    const WindowPlacement* best = &displays.front();
    long long most = overlap(*best);
    for (const WindowPlacement& d : displays)
        if (overlap(d) > most) {
            most = overlap(d);
            best = &d;
        }
    const WindowPlacement& d = *best;
    if (p.w > d.w || p.h > d.h) {
        // Too big for the display: shrink it, keeping the portrait shape.
        const double k = std::min(static_cast<double>(d.w) / p.w, static_cast<double>(d.h) / p.h);
        p.w = std::max(1, static_cast<int>(p.w * k));
        p.h = std::max(1, static_cast<int>(p.h * k));
    }
    p.x = std::clamp(p.x, d.x, d.x + d.w - p.w);
    p.y = std::clamp(p.y, d.y, d.y + d.h - p.h);
    return p;
}

void DesktopDevice::RestoreWindowPlacement() {
    SDL_Window* window = backend_ ? backend_->Window() : nullptr;
    if (!window) return;
    std::ifstream in(PlacementFile());
    if (!in) return;  // a first run: the window opens centred
    std::stringstream text;
    text << in.rdbuf();
    WindowPlacement kept;
    if (!ParsePlacement(text.str(), kept)) {
        if (warn_)
            warn_("The window's kept place in " + PlacementFile() + " is unreadable; it opens centred");
        return;
    }
    std::vector<WindowPlacement> displays;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            displays.push_back({r.x, r.y, r.w, r.h});
    }
    const WindowPlacement p = FitToDisplays(kept, displays);
    SDL_SetWindowSize(window, p.w, p.h);
    SDL_SetWindowPosition(window, p.x, p.y);
}

void DesktopDevice::RememberWindowPlacement() {
    SDL_Window* window = backend_ ? backend_->Window() : nullptr;
    if (!window) return;
    NotePlacement();  // a fullscreen or minimised window keeps the last ordinary place
    if (!hasWindowed_) return;
    const WindowPlacement p = windowed_;
    // Written beside and renamed over, so a kill mid-write never leaves half a file.
    const std::string file = PlacementFile(), part = file + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << PlacementText(p);
        if (!out.good()) {
            if (warn_) warn_("Cannot keep the window's place in " + file);
            return;
        }
    }
    if (std::rename(part.c_str(), file.c_str()) != 0 && warn_)
        warn_("Cannot keep the window's place in " + file);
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
    return lk::IsWebLink(url);
}

void DesktopDevice::OpenURL(const std::string& url) {
    if (!IsWebLink(url)) {
        if (warn_) warn_("Not opening a link that is not http or https: " + url);
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0 && warn_)
        warn_(std::string("Cannot open the browser: ") + SDL_GetError());
}

#ifndef __EMSCRIPTEN__
namespace {

// A path as a file link: every byte but letters, digits, "-._~" and "/" percent-encoded, so that
// spaces and the like reach the file manager as the path's own.
std::string FileLink(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
// Whether the desktop's opener is on the PATH. SDL hands links to it from a process of its own
// and cannot tell whether it was there, so we look first.
bool HasOpener() {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    size_t at = 0;
    while (at <= dirs.size()) {
        const size_t colon = std::min(dirs.find(':', at), dirs.size());
        const std::string dir = colon > at ? dirs.substr(at, colon - at) : std::string(".");
        if (access((dir + "/xdg-open").c_str(), X_OK) == 0) return true;
        at = colon + 1;
    }
    return false;
}
#endif

}  // namespace
#endif

bool DesktopDevice::OpenFolder(const std::string& path) {
#ifdef __EMSCRIPTEN__
    (void)path;
    return false;  // a browser shows no folders of ours
#else
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_directory(path, ec)) {
        if (warn_) warn_("Not opening " + path + ": it is not a folder");
        return false;
    }
#if !defined(_WIN32) && !defined(__APPLE__)
    if (!HasOpener()) {
        if (warn_) warn_("No file manager to show " + path + " (xdg-open is not installed)");
        return false;
    }
#endif
    // SDL starts the opener in a process of its own and does not wait for it: a file manager that
    // is slow to come, or never does, holds nothing up.
    if (SDL_OpenURL(FileLink(path).c_str()) != 0) {
        if (warn_) warn_(std::string("Cannot show the folder: ") + SDL_GetError());
        return false;
    }
    return true;
#endif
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
