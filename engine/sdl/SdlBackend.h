#pragma once
#include "engine/run/Frame.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/SceneDraw.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lk {

class SdlPainter;

// The desktop window: draws the scene on the letterboxed 1080 x 1920 canvas and turns mouse,
// touch, keys and window events into the game's input. Also renders offscreen screenshots.
class SdlBackend : public Renderer {
  public:
    static constexpr uint32_t kBackground = 0x141a14;  // outside the canvas

    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Opens the window (a portrait window that fits the screen) and its renderer; false with
    // an error logged when no window can be had. Marks the context as having a screen.
    bool Init(GameContext& ctx, int windowWidth = 540, int windowHeight = 960, bool fullscreen = false);
    // How the window is drawn: by the graphics card through SDL's renderer, or by our own
    // rasterizer. Auto takes the card when it is a real one (not one emulated on the processor).
    enum class Path { Auto, Gpu, Software };
    // Before Init.
    void SetPath(Path p) { path_ = p; }
    // The renderer in use ("software", or SDL's name for it) and why it was chosen.
    const std::string& RendererName() const { return rendererName_; }
    const std::string& RendererReason() const { return rendererReason_; }
    void Draw(GameContext& ctx) override;
    // Routes every pending SDL event; sets ctx.quitRequested when the window is closed.
    void PollEvents(GameContext& ctx);
    // Shows the drawn frame; without vsync it waits out the rest of the frame's time.
    void Present();

    // The next frame is drawn and shown in full, even if nothing in it moved.
    void RedrawAll();
    // What the window has drawn so far, for --frame-stats.
    struct FrameStats {
        uint64_t framesDrawn = 0, framesSkipped = 0;  // skipped: nothing had moved
        size_t triangles = 0;                         // in the last frame's list
        uint64_t pixelsShown = 0;                     // sent to the window, all frames together
        uint64_t windowPixels = 0;                    // the window's, when drawn by software
    };
    const FrameStats& Stats() const { return stats_; }
    // F3 shows these figures small in the window's top left corner, F3 again hides them.
    void SetOverlayText(std::string text) { overlayText_ = std::move(text); }
    bool OverlayShown() const { return overlay_; }
    void ShowOverlay(bool on) { overlay_ = on; }
    // Whether the last Draw drew anything (false: the frame was the one before it).
    bool DrewLastFrame() const { return drawn_; }

    void ToggleFullscreen();
    void SetTargetFrameRate(int framesPerSecond);
    int TargetFrameRate() const { return targetFps_; }
    // A quiet screen (no input for a few seconds, nothing moving fast) is drawn at a lower rate;
    // a press or any fast motion brings the full rate back at once.
    static constexpr int kQuietFrameRate = 30;
    static constexpr double kQuietAfterInput = 3, kQuietAfterMotion = 0.5;  // seconds
    bool Quiet() const;
    // The frame rate the limiter keeps now.
    int FrameRateNow() const;
    SDL_Window* Window() const { return window_; }
    bool VSync() const { return vsync_; }

    // Called with true when the game goes to the background (minimised, or the app is
    // suspended on a phone) and with false when it comes back.
    std::function<void(bool paused)> onPause;
    // F11; unset, ToggleFullscreen.
    std::function<void()> onToggleFullscreen;
    // Going to the background and back as told by someone else than SDL (the browser's page).
    void SetPaused(bool paused);
    // Typed text (UTF-8), for input fields.
    std::function<void(const std::string& text)> onTextInput;

    // Draws the scene offscreen into a PNG of the given size, through the same drawing code as
    // the window. Needs no window; starts SDL's video part only if nothing else has.
    static bool RenderToPng(GameContext& ctx, const std::string& path, int width = 1080, int height = 1920);
    // Where the canvas goes on a target of this size: as large as fits, centred.
    static ScreenInfo Letterbox(int targetWidth, int targetHeight,
                                float canvasWidth = ScreenInfo::kCanvasWidth,
                                float canvasHeight = ScreenInfo::kCanvasHeight);

  private:
    void UpdateScreen(GameContext& ctx);
    void AddOverlay();
    // Without a graphics card our own rasterizer draws the frame, straight into the window's
    // surface when it can, else into a surface of ours that is copied over.
    bool MakeSoftwareTarget();
    void FreeSoftwareTarget();
    SDL_Surface* SoftwareTarget();
    Vec2 WindowToCanvas(float x, float y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* softTarget_ = nullptr;  // ours, when the window's surface cannot be drawn into
    bool software_ = false;              // our own rasterizer draws the window
    int targetW_ = 0, targetH_ = 0;      // the window surface's size the target was made for
    Log* log_ = nullptr;
    std::unique_ptr<SdlPainter> painter_;
    DrawList drawList_;
    DrawList shownList_;  // what the window shows, to tell a frame where nothing moved
    MotionWatch motion_;
    // The performance counter at the last input and the last fast motion; 0: none yet.
    uint64_t lastInput_ = 0, lastFast_ = 0;
    uint64_t shownStamp_ = 0;  // of the scene shown (see StampScene), when shownStamped_
    bool shownStamped_ = false;
    std::string shownOverlay_;
    float shownScale_ = 0;
    Vec2 shownOffset_;
    bool redrawAll_ = true, presentAll_ = true;
    bool drawn_ = false;
    FrameStats stats_;
    bool overlay_ = false;
    std::string overlayText_;
    Path path_ = Path::Auto;
    std::string rendererName_ = "software", rendererReason_;
    ScreenInfo screen_;
    int windowW_ = 0, windowH_ = 0;  // window coordinates, which mouse events use
    bool vsync_ = false;
    bool paused_ = false;
    bool fullscreen_ = false;
    bool ownsVideo_ = false;
    bool ownsTtf_ = false;
    int targetFps_ = 60;
    uint64_t lastPresent_ = 0;
    int64_t finger_ = -1;  // the touch that acts as the pointer
    bool mouseHeld_ = false;
    int heldButton_ = 0;  // the PointerButton of the held mouse button
    Vec2 lastPointer_;
};

}  // namespace lk
