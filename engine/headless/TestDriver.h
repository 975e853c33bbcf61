#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/core/Math.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"

#include <functional>
#include <memory>
#include <string>

namespace lk {

class Node;
class Renderer;

// Plays a scene without a screen, the way a person would: frames at 60 a second, presses,
// drags and releases at nodes or points, the back key, going to the background and back.
// Every service is a fake, so a test owns the clock and reads what would have sounded.
class TestDriver {
  public:
    explicit TestDriver(uint64_t seed = 1);
    ~TestDriver();

    GameContext& Ctx() { return *ctx_; }
    FakePrefs& Prefs() { return prefs_; }
    FakeClock& Clock() { return clock_; }
    FakeDevice& Device() { return device_; }
    RecordingAudioDevice& Audio() { return audio_; }
    MemoryClipboard& FakeClipboard() { return clipboard_; }

    static constexpr float kStep = 1.0f / 60.0f;
    // Runs frames of kStep seconds; the fake clock moves with them.
    void Step(int frames = 1);
    void Advance(float seconds);
    Renderer* renderer = nullptr;  // draw each frame when set

    // Pointer input in canvas pixels; each call steps one frame so the press is routed. The
    // button is a PointerButton (the mouse's secondary and middle buttons for the story editor).
    void PressAt(Vec2 p, int button = 0);
    void MoveTo(Vec2 p);
    void ReleaseAt(Vec2 p, int button = 0);
    void ClickAt(Vec2 p, int button = 0);
    void DragFromTo(Vec2 from, Vec2 to, int steps = 10, int button = 0);
    // The scroll wheel turned by `amount` notches (up positive) with the pointer at p.
    void ScrollAt(Vec2 p, float amount);
    // The same at the centre of a node.
    bool Click(Node* n);
    bool Click(const std::string& path);
    bool Drag(Node* from, Node* to, int steps = 10);
    void Back();
    // Types text one character a frame, as a keyboard would send it to the focused field.
    void TypeText(const std::string& text);
    // One key with its modifiers (keymods bits), then a frame. Escape is the back key.
    void PressKey(int key, int mods = 0);
    // Goes to the background, lets the wall clock run for the given seconds, and comes back.
    void Background();
    void Foreground();
    void AwayFor(double seconds);

    // A node by path from a root object ("Canvas/TopBar/Gold"), or anywhere by name.
    Node* Find(const std::string& path) const;
    Node* FindByName(const std::string& name) const;

  private:
    // The services are made before the context they plug into and go after it (with its scene).
    FakePrefs prefs_;
    FakeClock clock_;
    FakeDevice device_;
    RecordingAudioDevice audio_;
    MemoryClipboard clipboard_;
    std::unique_ptr<GameContext> ctx_;
};

}  // namespace lk
