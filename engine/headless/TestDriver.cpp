/*
 * Drives a game context without a window by pushing input into it and running frames by hand. The
 * constructor plugs the driver's own preferences, clock, device, audio and clipboard into the
 * context. The pointer, key and text methods hand an event to the input system and then call Step,
 * so the scene has processed the event before the call returns. Node-based clicks and drags are
 * turned into canvas points first, and paths are looked up among the scene's root objects.
 */
#include "engine/headless/TestDriver.h"

#include "engine/run/Frame.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Keys.h"
#include "engine/ui/TextEditing.h"

namespace lk {

TestDriver::TestDriver(uint64_t seed) : ctx_(std::make_unique<GameContext>(seed)) {
    ctx_->prefs = &prefs_;
    ctx_->clock = &clock_;
    ctx_->device = &device_;
    ctx_->audio = &audio_;
    ctx_->clipboard = &clipboard_;
    ctx_->headless = true;
}

TestDriver::~TestDriver() {
    // The scene goes first, while every service it was built on still stands.
    ctx_.reset();
}

void TestDriver::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves before the frame runs, so code in that frame already reads the new time.
        clock_.Advance(kStep);
        RunFrame(*ctx_, kStep, renderer);
    }
}

void TestDriver::Advance(float seconds) {
    // Rounds to the nearest frame: 0.5 seconds is 30 frames. Zero or a tiny span still runs one
    // frame.
    int frames = static_cast<int>(seconds / kStep + 0.5f);
    Step(frames < 1 ? 1 : frames);
}

void TestDriver::PressAt(Vec2 p, int button) {
    ctx_->Input().PointerMove(p);
    ctx_->Input().PointerDown(p, button);
    Step(1);
}

void TestDriver::MoveTo(Vec2 p) {
    ctx_->Input().PointerMove(p);
    Step(1);
}

void TestDriver::ReleaseAt(Vec2 p, int button) {
    ctx_->Input().PointerUp(p, button);
    Step(1);
}

void TestDriver::ClickAt(Vec2 p, int button) {
    PressAt(p, button);
    ReleaseAt(p, button);
}

void TestDriver::DragFromTo(Vec2 from, Vec2 to, int steps, int button) {
    PressAt(from, button);
    // The cast keeps the division fractional. With 10 steps the moves land at 0.1, 0.2 and so on
    // up to 1.0, so the pointer is already at the target before the release. With 0 steps no move
    // is sent.
    for (int i = 1; i <= steps; ++i) MoveTo(Vec2::Lerp(from, to, static_cast<float>(i) / steps));
    ReleaseAt(to, button);
}

void TestDriver::ScrollAt(Vec2 p, float amount) {
    ctx_->Input().PointerMove(p);
    ctx_->Input().Scroll(p, amount);
    Step(1);
}

namespace {
// The centre of a node's rectangle in canvas space.
Vec2 CentreOf(const Node& n) {
    Rect r = n.LocalRect();
    return n.WorldMatrix().Apply(r.Center());
}
}  // namespace

bool TestDriver::Click(Node* n) {
    if (!n) return false;
    ClickAt(CentreOf(*n));
    return true;
}

bool TestDriver::Click(const std::string& path) {
    return Click(Find(path));
}

bool TestDriver::Drag(Node* from, Node* to, int steps) {
    if (!from || !to) return false;
    DragFromTo(CentreOf(*from), CentreOf(*to), steps);
    return true;
}

void TestDriver::Back() {
    ctx_->Input().BackKey();
    Step(1);
}

void TestDriver::TypeText(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        // Advances by whole text boundaries rather than bytes, so a multi-byte character is sent
        // in one piece.
        const size_t next = TextEditing::NextBoundary(text, at);
        ctx_->Input().TextInput(text.substr(at, next - at));
        Step(1);
        at = next;
    }
}

void TestDriver::PressKey(int key, int mods) {
    if (key == keys::Escape)
        ctx_->Input().BackKey();
    else
        ctx_->Input().KeyDown(key, mods);
    Step(1);
}

void TestDriver::Background() {
    ctx_->onApplicationPause.Raise(true);
    Step(1);
}

void TestDriver::Foreground() {
    ctx_->onApplicationPause.Raise(false);
    Step(1);
}

void TestDriver::AwayFor(double seconds) {
    Background();
    // Only the clock jumps here; no frame runs between the one in Background and the one in
    // Foreground, so the scene meets the whole gap at once.
    clock_.Advance(seconds);
    Foreground();
}

Node* TestDriver::Find(const std::string& path) const {
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& r : ctx_->GetScene().Root().Children())
        if (r->name == first) return slash == std::string::npos ? r.get() : r->Find(path.substr(slash + 1));
    return nullptr;
}

Node* TestDriver::FindByName(const std::string& name) const {
    for (auto& r : ctx_->GetScene().Root().Children()) {
        if (r->name == name) return r.get();
        if (Node* n = r->FindDeep(name)) return n;
    }
    return nullptr;
}

}  // namespace lk
