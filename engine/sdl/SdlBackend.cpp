#include "engine/sdl/SdlBackend.h"

#include "engine/platform/Clipboard.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Keys.h"
#include "engine/ui/SceneDraw.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#ifdef __linux__
#include <unistd.h>
#endif

namespace lk {

namespace {
// The interface's key codes are SDL's.
static_assert(keys::Backspace == SDLK_BACKSPACE && keys::F12 == SDLK_F12 && keys::Return == SDLK_RETURN &&
              keys::Escape == SDLK_ESCAPE && keys::Delete == SDLK_DELETE && keys::Left == SDLK_LEFT &&
              keys::Right == SDLK_RIGHT && keys::Up == SDLK_UP && keys::Down == SDLK_DOWN &&
              keys::Home == SDLK_HOME && keys::End == SDLK_END && keys::KeypadEnter == SDLK_KP_ENTER &&
              keys::A == SDLK_a && keys::C == SDLK_c && keys::V == SDLK_v && keys::X == SDLK_x);

// The system clipboard through SDL; holds nothing of its own.
class SdlClipboard : public Clipboard {
  public:
    void SetText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
    std::string GetText() override {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        SDL_free(t);
        return out;
    }
};

int KeyMods(Uint16 mod) {
    int m = 0;
    if (mod & KMOD_SHIFT) m |= keymods::Shift;
    if (mod & (KMOD_CTRL | KMOD_GUI)) m |= keymods::Ctrl;
    if (mod & KMOD_ALT) m |= keymods::Alt;
    return m;
}
}  // namespace

namespace {

SDL_Rect CanvasViewport(const ScreenInfo& s) {
    int x0 = static_cast<int>(std::floor(s.offsetX)), y0 = static_cast<int>(std::floor(s.offsetY));
    int x1 = static_cast<int>(std::ceil(s.offsetX + s.canvasWidth * s.scale));
    int y1 = static_cast<int>(std::ceil(s.offsetY + s.canvasHeight * s.scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

void SetHints() {
    // Touches arrive as finger events only; the mouse is the one finger on desktop.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The back button on phones comes to us as AC_BACK instead of closing the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Leave the desktop compositor alone; we are a windowed game.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Lairkeep");
}

// Whether the renderer's OpenGL is itself drawn by the CPU (Mesa's llvmpipe under a virtual
// display, say): our own rasterizer is then faster.
bool OpenGlOnCpu(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name =
        getString ? reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "SwiftShader"));
}

// Whether a graphics card could draw for us. Without one, any OpenGL renderer runs on the CPU,
// and merely creating it loads a CPU shader compiler (libLLVM) that stays in memory for the run.
bool GraphicsCardPossible() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && SDL_strcasecmp(driver, "software") == 0) return false;
    const char* soft = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::strcmp(soft, "0") != 0) return false;
#ifdef __linux__
    // Every Linux graphics driver opens a DRM device, or NVIDIA's own.
    namespace fs = std::filesystem;
    std::error_code ec;
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
    for (const auto& entry : fs::directory_iterator("/dev/dri", ec))
        if (access(entry.path().c_str(), R_OK | W_OK) == 0) return true;
    return false;
#else
    return true;
#endif
}

// SDL's drivers that open no window anyone can see; used only when asked for by name.
bool InvisibleVideoDriver() {
    const char* current = SDL_GetCurrentVideoDriver();
    if (!current || (std::strcmp(current, "offscreen") != 0 && std::strcmp(current, "dummy") != 0))
        return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !asked || SDL_strcasecmp(asked, current) != 0;
}

}  // namespace

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() {
    painter_.reset();
    FreeSoftwareTarget();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsTtf_) TTF_Quit();
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

ScreenInfo SdlBackend::Letterbox(int w, int h, float canvasWidth, float canvasHeight) {
    ScreenInfo s;
    s.canvasWidth = canvasWidth > 0 ? canvasWidth : ScreenInfo::kCanvasWidth;
    s.canvasHeight = canvasHeight > 0 ? canvasHeight : ScreenInfo::kCanvasHeight;
    s.windowWidth = std::max(1, w);
    s.windowHeight = std::max(1, h);
    s.scale = std::min(s.windowWidth / s.canvasWidth, s.windowHeight / s.canvasHeight);
    s.offsetX = (s.windowWidth - s.canvasWidth * s.scale) * 0.5f;
    s.offsetY = (s.windowHeight - s.canvasHeight * s.scale) * 0.5f;
    return s;
}

bool SdlBackend::Init(GameContext& ctx, int windowWidth, int windowHeight, bool fullscreen) {
    SetHints();
    // Known before video starts, as SDL 2.26 decides how window surfaces are shown when it starts.
    const bool card = path_ != Path::Software && GraphicsCardPossible();
    if (!card) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ctx.log.Error(std::string("Cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    ownsVideo_ = true;
    if (InvisibleVideoDriver()) {
        // No display: SDL fell back to a driver that shows nothing, and the game would run unseen.
        ctx.log.Error(std::string("No display to open a window on (SDL chose its ") +
                      SDL_GetCurrentVideoDriver() + " driver)");
        return false;
    }
    // SDL_ttf counts its starts; each TTF_Init here is matched by a TTF_Quit.
    if (TTF_Init() != 0) {
        ctx.log.Error(std::string("Cannot start SDL_ttf: ") + TTF_GetError());
        return false;
    }
    ownsTtf_ = true;
    int w = std::max(90, windowWidth), h = std::max(160, windowHeight);
    // A window taller than the screen would hide the bottom bar: shrink it, keeping its shape.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h - 40) {
        float k = static_cast<float>(usable.h - 40) / h;
        w = std::max(90, static_cast<int>(w * k));
        h = std::max(160, static_cast<int>(h * k));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    // A browser shows a window surface at the page's size, not the screen's pixels.
    if (path_ == Path::Software) flags &= ~SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Lairkeep", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        ctx.log.Error(std::string("Cannot open the window: ") + SDL_GetError());
        return false;
    }
    fullscreen_ = fullscreen;
    SDL_SetWindowMinimumSize(window_, 180, 320);
    log_ = &ctx.log;
    if (path_ == Path::Software)
        rendererReason_ = "asked for";
    else if (!card && path_ == Path::Auto)
        rendererReason_ = "no graphics card to draw with";
    else
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && path_ == Path::Auto &&
        ((info.flags & SDL_RENDERER_SOFTWARE) || OpenGlOnCpu(renderer_))) {
        rendererReason_ = std::string("the ") + info.name + " renderer runs on the processor";
        SDL_DestroyRenderer(renderer_);  // ours is faster without a graphics card
        renderer_ = nullptr;
    }
    if (!renderer_ && rendererReason_.empty())
        rendererReason_ = std::string("no graphics renderer could be made: ") + SDL_GetError();
    if (renderer_) {
        SDL_GetRendererInfo(renderer_, &info);
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        rendererName_ = std::string("gpu (") + info.name + ")";
        rendererReason_ = path_ == Path::Gpu ? "asked for" : "a graphics card draws";
        ctx.log.Info("Renderer: " + rendererName_ + ", " + rendererReason_ +
                     (vsync_ ? "; with vsync" : "; 60 fps limiter"));
        painter_ = std::make_unique<SdlPainter>(renderer_, &ctx.log);
    } else {
        software_ = true;
#ifdef __EMSCRIPTEN__
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_ALLOW_HIGHDPI) {
            // No WebGL after all: the window again, at the page's size (see above).
            SDL_DestroyWindow(window_);
            window_ = SDL_CreateWindow("Lairkeep", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       flags & ~SDL_WINDOW_ALLOW_HIGHDPI);
            if (!window_) {
                ctx.log.Error(std::string("Cannot open the window: ") + SDL_GetError());
                return false;
            }
        }
#endif
        // The window's own pixels, shown by the window system: else SDL backs the surface with an
        // OpenGL texture, drawn by the CPU too where there is no graphics card, and probes for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!MakeSoftwareTarget()) {
            ctx.log.Error(std::string("Cannot draw to the window: ") + SDL_GetError());
            return false;
        }
        vsync_ = false;
        rendererName_ = "software";
        ctx.log.Info("Renderer: software, " + rendererReason_ + "; 60 fps limiter");
    }
    ctx.headless = false;
    static SdlClipboard clipboard;
    ctx.clipboard = &clipboard;
    // Typed text only while a field has the focus (on a phone this is what shows the keyboard).
    SDL_StopTextInput();
    ctx.Input().onTextInputWanted = [](bool on) {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    };
    drawList_.SetDeferSprites(true);
    shownList_.SetDeferSprites(true);
    UpdateScreen(ctx);
    lastPresent_ = SDL_GetPerformanceCounter();
    return true;
}

namespace {
// Formats our rasterizer draws into as they are.
bool Drawable(const SDL_Surface* s) {
    return s && s->pixels &&
           (s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888);
}
}  // namespace

bool SdlBackend::MakeSoftwareTarget() {
    FreeSoftwareTarget();
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) return false;
    SDL_Surface* target = ws;
    if (!Drawable(ws)) {
        // A window of another pixel format: draw into our own surface and convert it over.
        softTarget_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, ws->w), std::max(1, ws->h), 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
        if (!softTarget_) return false;
        // The frame is opaque: copied to the window as it is, not blended.
        SDL_SetSurfaceBlendMode(softTarget_, SDL_BLENDMODE_NONE);
        target = softTarget_;
    }
    if (!painter_) painter_ = std::make_unique<SdlPainter>(nullptr, log_, target);
    painter_->SetTarget(target);
    painter_->Raster().Invalidate();
    redrawAll_ = presentAll_ = true;
    targetW_ = ws->w;
    targetH_ = ws->h;
    return true;
}

void SdlBackend::FreeSoftwareTarget() {
    if (softTarget_) SDL_FreeSurface(softTarget_);
    softTarget_ = nullptr;
}

// The surface to draw the next frame into: the window's own (which SDL makes anew after a
// resize), or ours when the window's cannot be drawn into directly.
SDL_Surface* SdlBackend::SoftwareTarget() {
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) return nullptr;
    if (ws->w != targetW_ || ws->h != targetH_ || Drawable(ws) == (softTarget_ != nullptr)) {
        if (!MakeSoftwareTarget()) return nullptr;
    }
    SDL_Surface* target = softTarget_ ? softTarget_ : ws;
    painter_->SetTarget(target);
    return target;
}

void SdlBackend::UpdateScreen(GameContext& ctx) {
    int ow = 0, oh = 0;
    if (software_) {
        SDL_Surface* target = painter_ ? SoftwareTarget() : nullptr;
        if (!target) {
            ctx.log.Error(std::string("Cannot draw to the resized window: ") + SDL_GetError());
            return;
        }
        ow = target->w;
        oh = target->h;
    } else if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    } else {
        return;
    }
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    screen_ = Letterbox(ow, oh, ctx.screen.canvasWidth, ctx.screen.canvasHeight);
    ctx.screen = screen_;
}

Vec2 SdlBackend::WindowToCanvas(float x, float y) const {
    // Mouse events are in window coordinates; on high-density screens the drawing has more pixels.
    float kx = windowW_ > 0 ? screen_.windowWidth / static_cast<float>(windowW_) : 1;
    float ky = windowH_ > 0 ? screen_.windowHeight / static_cast<float>(windowH_) : 1;
    float s = screen_.scale > 0 ? screen_.scale : 1;
    return {(x * kx - screen_.offsetX) / s, (y * ky - screen_.offsetY) / s};
}

void SdlBackend::Draw(GameContext& ctx) {
    if (!painter_) return;
    if (software_ && !SoftwareTarget()) return;
    ctx.screen = screen_;
    const Vec2 offset{screen_.offsetX, screen_.offsetY};
    const bool sameScreen = !redrawAll_ && shownScale_ == screen_.scale && shownOffset_ == offset;
    // Nothing the scene draws has changed since the frame shown: not even listed again.
    uint64_t stamp = 0;
    const bool stamped = StampScene(ctx, stamp, &motion_);
    if (motion_.fast) lastFast_ = SDL_GetPerformanceCounter();
    const std::string& overlay = overlay_ ? overlayText_ : std::string();
    if (sameScreen && stamped && shownStamped_ && stamp == shownStamp_ && overlay == shownOverlay_) {
        drawn_ = false;
        ++stats_.framesSkipped;
        return;
    }
    // The rasterizer's workers are idle while the list is built: they make the figures' meshes.
    SoftRaster& raster = painter_->Raster();
    BuildDrawList(ctx, drawList_,
                  [&raster](int n, const std::function<void(int)>& job) { raster.ParallelFor(n, job); });
    stats_.triangles = drawList_.TriangleCount();
    if (overlay_ && !overlayText_.empty()) AddOverlay();
    shownStamp_ = stamp;
    shownStamped_ = stamped;
    shownOverlay_ = overlay;
    // Nothing moved, though some drawable could not say so: the window already shows this picture.
    if (sameScreen && drawList_.SameAs(shownList_)) {
        drawn_ = false;
        ++stats_.framesSkipped;
        return;
    }
    redrawAll_ = false;
    drawn_ = true;
    ++stats_.framesDrawn;
    painter_->Clear(Color::RGB(kBackground));
    painter_->Render(drawList_, screen_.scale, offset, CanvasViewport(screen_));
    std::swap(drawList_, shownList_);
    shownScale_ = screen_.scale;
    shownOffset_ = offset;
}

void SdlBackend::AddOverlay() {
    // Over everything, in canvas pixels at the top left: a dark band and one small line a figure.
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
        const size_t end = overlayText_.find('\n', at);
        lines.push_back(overlayText_.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    const float line = 34, pad = 12;
    const Rect box{pad, pad, 600, lines.size() * line + 2 * pad};
    const Color shade{0.05f, 0.03f, 0.08f, 0.75f};
    drawList_.AddRoundedRect(Affine{}, box, 10, shade, shade);
    for (size_t i = 0; i < lines.size(); ++i) {
        TextCommand t;
        t.text = lines[i];
        t.box = {box.x + pad, box.y + pad + i * line, box.w - 2 * pad, line};
        t.fontSize = 26;
        t.minFontSize = 14;
        t.wrap = false;
        t.hAlign = 0;
        t.color = Color{1, 1, 1, 1};
        t.richText = false;
        drawList_.AddText(t);
    }
}

void SdlBackend::RedrawAll() {
    redrawAll_ = true;
    presentAll_ = true;
    if (painter_) painter_->Raster().Invalidate();
}

void SdlBackend::Present() {
    if (!painter_) return;
    if (software_) {
        // Only what the frame changed goes to the window (all of it after an expose or a resize).
        SDL_Surface* ws = SDL_GetWindowSurface(window_);
        const std::vector<SDL_Rect>& changed = painter_->Raster().Drawn();
        if (ws) stats_.windowPixels = static_cast<uint64_t>(ws->w) * static_cast<uint64_t>(ws->h);
        if (ws && (presentAll_ || (drawn_ && !changed.empty()))) {
            if (presentAll_) {
                if (softTarget_) SDL_BlitSurface(softTarget_, nullptr, ws, nullptr);
                SDL_UpdateWindowSurface(window_);
                stats_.pixelsShown += static_cast<uint64_t>(ws->w) * static_cast<uint64_t>(ws->h);
            } else {
                if (softTarget_)
                    for (SDL_Rect r : changed) SDL_BlitSurface(softTarget_, &r, ws, &r);
                SDL_UpdateWindowSurfaceRects(window_, changed.data(), static_cast<int>(changed.size()));
                for (SDL_Rect r : changed)
                    stats_.pixelsShown += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
            }
            presentAll_ = false;
        }
    } else if (drawn_ || presentAll_) {
        SDL_RenderPresent(renderer_);
        presentAll_ = false;
    }
    const bool waitedForScreen = !software_ && vsync_ && drawn_;
    painter_->Collect();
#ifdef __EMSCRIPTEN__
    // The browser calls each frame at its own repaints and cannot be slept in.
    lastPresent_ = SDL_GetPerformanceCounter();
    return;
#endif
    // Without vsync, or to run slower than the screen, wait out the rest of the frame.
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const int fps = FrameRateNow();
    // A frame not shown did not wait for the screen either: the limiter waits for it.
    if (fps > 0 && (!waitedForScreen || fps < 55)) {
        const uint64_t frame = freq / static_cast<uint64_t>(fps);
        uint64_t now = SDL_GetPerformanceCounter();
        uint64_t due = lastPresent_ + frame;
        if (now < due && fps < targetFps_) {
            // A quiet screen waits for its frame or for the player, whichever comes first: a
            // press is drawn at once, at the full rate again.
            const int ms = static_cast<int>((due - now) * 1000 / freq);
            if (ms > 0 && SDL_WaitEventTimeout(nullptr, ms) == 1) {
                lastPresent_ = SDL_GetPerformanceCounter();
                return;
            }
            now = SDL_GetPerformanceCounter();
        }
        if (now < due) {
            // Asleep until the frame is due, never spinning.
            std::this_thread::sleep_for(std::chrono::nanoseconds((due - now) * 1000000000ull / freq));
            lastPresent_ = due;
        } else {
            lastPresent_ = now;  // late: start the next frame from now rather than rush to catch up
        }
    } else {
        lastPresent_ = SDL_GetPerformanceCounter();
    }
}

void SdlBackend::ToggleFullscreen() {
    if (!window_) return;
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlBackend::SetTargetFrameRate(int fps) {
    targetFps_ = std::clamp(fps, 0, 240);
}

bool SdlBackend::Quiet() const {
    const uint64_t now = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    return (lastInput_ == 0 || (now - lastInput_) / freq > kQuietAfterInput) &&
           (lastFast_ == 0 || (now - lastFast_) / freq > kQuietAfterMotion);
}

int SdlBackend::FrameRateNow() const {
    return targetFps_ > kQuietFrameRate && Quiet() ? kQuietFrameRate : targetFps_;
}

void SdlBackend::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (onPause) onPause(paused);
}

void SdlBackend::PollEvents(GameContext& ctx) {
    InputSystem& in = ctx.Input();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEWHEEL:
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_TEXTINPUT:
            case SDL_TEXTEDITING:
                lastInput_ = SDL_GetPerformanceCounter();
                break;
            default:
                break;
        }
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                ctx.quitRequested = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                SetPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                SetPaused(false);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        UpdateScreen(ctx);
                        RedrawAll();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        // The window system lost what the window showed: show it all again.
                        presentAll_ = true;
                        if (!software_) RedrawAll();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        SetPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        SetPaused(false);
                        UpdateScreen(ctx);
                        RedrawAll();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // A press that never sees its release would leave a drag hanging.
                        if (mouseHeld_) {
                            mouseHeld_ = false;
                            in.PointerUp(lastPointer_, heldButton_);
                        }
                        break;
                    default:
                        break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                if (painter_) painter_->Text().DropTextures();
                RedrawAll();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_MIDDLE)
                    in.MiddleButtonDown();
                if (e.button.which == SDL_TOUCH_MOUSEID || finger_ >= 0) break;
                if (e.button.button != SDL_BUTTON_LEFT) {
                    // The other buttons press only where a screen asks for them (the story
                    // editor), and only while no other button is held.
                    const int other = e.button.button == SDL_BUTTON_RIGHT    ? PointerButton::Secondary
                                      : e.button.button == SDL_BUTTON_MIDDLE ? PointerButton::Middle
                                                                             : -1;
                    if (other < 0 || !in.otherButtons || mouseHeld_) break;
                    heldButton_ = other;
                } else {
                    heldButton_ = PointerButton::Primary;
                }
                lastPointer_ = WindowToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                mouseHeld_ = true;
                in.PointerDown(lastPointer_, heldButton_);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || finger_ >= 0) break;
                lastPointer_ = WindowToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                in.PointerMove(lastPointer_);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || !mouseHeld_) break;
                if ((e.button.button == SDL_BUTTON_LEFT) != (heldButton_ == PointerButton::Primary) ||
                    (e.button.button == SDL_BUTTON_RIGHT && heldButton_ != PointerButton::Secondary) ||
                    (e.button.button == SDL_BUTTON_MIDDLE && heldButton_ != PointerButton::Middle))
                    break;
                lastPointer_ = WindowToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                mouseHeld_ = false;
                in.PointerUp(lastPointer_, heldButton_);
                break;
            case SDL_MOUSEWHEEL: {
                float amount = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
                if (amount != 0) in.Scroll(lastPointer_, amount);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The first finger down is the pointer until it lifts; others are ignored.
                Vec2 p = WindowToCanvas(e.tfinger.x * windowW_, e.tfinger.y * windowH_);
                int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) {
                    in.TouchesDown(SDL_GetNumTouchFingers(e.tfinger.touchId));
                    if (finger_ >= 0 || mouseHeld_) break;
                    finger_ = id;
                    lastPointer_ = p;
                    in.PointerDown(p);
                } else if (id == finger_) {
                    lastPointer_ = p;
                    if (e.type == SDL_FINGERMOTION) {
                        in.PointerMove(p);
                    } else {
                        finger_ = -1;
                        in.PointerUp(p);
                    }
                }
                break;
            }
            case SDL_KEYDOWN:
                // A held key repeats only while typing (arrows, Backspace).
                if (e.key.repeat && !in.HasFocus()) break;
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                    if (!e.key.repeat) in.BackKey();
                } else if (e.key.keysym.sym == SDLK_F3) {
                    if (!e.key.repeat) overlay_ = !overlay_;
                } else if (e.key.keysym.sym == SDLK_F11) {
                    if (!e.key.repeat) onToggleFullscreen ? onToggleFullscreen() : ToggleFullscreen();
                } else {
                    in.KeyDown(static_cast<int>(e.key.keysym.sym), KeyMods(e.key.keysym.mod));
                }
                break;
            case SDL_TEXTINPUT:
                in.TextInput(e.text.text);
                if (onTextInput) onTextInput(e.text.text);
                break;
            case SDL_TEXTEDITING:
                in.TextEditing(e.edit.text);
                break;
            default:
                break;
        }
    }
}

bool SdlBackend::RenderToPng(GameContext& ctx, const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        ctx.log.Error("Screenshot size out of range: " + std::to_string(width) + "x" +
                      std::to_string(height));
        return false;
    }
    bool startedVideo = false, startedTtf = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            ctx.log.Error(std::string("Cannot start SDL video for a screenshot: ") + SDL_GetError());
            return false;
        }
        startedVideo = true;
    }
    if (TTF_Init() != 0) {
        ctx.log.Error(std::string("Cannot start SDL_ttf: ") + TTF_GetError());
        if (startedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    startedTtf = true;
    // Drawn at twice the size and filtered down: smooth edges for every shape, not just ours.
    const int ss = (static_cast<int64_t>(width) * height <= 4096 * 4096 / 4) ? 2 : 1;
    bool ok = false;
    SDL_Surface* big =
        SDL_CreateRGBSurfaceWithFormat(0, width * ss, height * ss, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* out =
        ss == 1 ? big : SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (big && out) {
        ScreenInfo saved = ctx.screen;
        ctx.screen = Letterbox(width * ss, height * ss, saved.canvasWidth, saved.canvasHeight);
        {
            SdlPainter painter(nullptr, &ctx.log, big);
            SoftRaster& raster = painter.Raster();
            DrawList dl;
            dl.SetDeferSprites(true);
            BuildDrawList(ctx, dl, [&raster](int n, const std::function<void(int)>& job) {
                raster.ParallelFor(n, job);
            });
            painter.Clear(Color::RGB(kBackground));
            painter.Render(dl, ctx.screen.scale, {ctx.screen.offsetX, ctx.screen.offsetY},
                           CanvasViewport(ctx.screen));
        }
        ctx.screen = saved;
        ok = ss == 1 || SDL_SoftStretchLinear(big, nullptr, out, nullptr) == 0;
        if (ok && IMG_SavePNG(out, path.c_str()) != 0) {
            ctx.log.Error("Cannot write the screenshot " + path + ": " + IMG_GetError());
            ok = false;
        }
    } else {
        ctx.log.Error(std::string("Cannot draw offscreen: ") + SDL_GetError());
    }
    if (out && out != big) SDL_FreeSurface(out);
    if (big) SDL_FreeSurface(big);
    if (startedTtf) TTF_Quit();
    if (startedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

}  // namespace lk
