#pragma once
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace lk {

namespace detail {
// A small number for each type, the same in every game context of the process; looking a
// type up by it is an index, where a map keyed by type compares type names.
size_t TypeSlotOf(const std::type_index& type);
template <class T>
size_t TypeSlot() {
    static const size_t slot = TypeSlotOf(std::type_index(typeid(T)));
    return slot;
}
}  // namespace detail

class Scene;
class Node;
class Component;
class RoutineScheduler;
class MainThreadQueue;
class TweenSystem;
class InputSystem;
class Prefs;
class Clock;
class Device;
class RemoteValues;
class AudioDevice;
class Clipboard;

// Where the window maps the reference canvas, 1080 x 1920 for the game (letterboxed). The backend keeps it
// current.
struct ScreenInfo {
    static constexpr float kCanvasWidth = 1080;
    static constexpr float kCanvasHeight = 1920;
    // The reference canvas of this run: the game's portrait one, unless a screen of its own
    // (the story editor) lays out on another.
    float canvasWidth = kCanvasWidth, canvasHeight = kCanvasHeight;
    int windowWidth = 540, windowHeight = 960;
    float scale = 0.5f;
    float offsetX = 0, offsetY = 0;
};

// Everything one run of the game shares: the scene, frame time, randomness, the log, the
// services and every "static" of the game's classes. Two contexts never share state.
class GameContext {
  public:
    explicit GameContext(uint64_t seed = 1);
    ~GameContext();  // tears down first
    GameContext(const GameContext&) = delete;

    // Takes the scene down, in the reverse order it was built, while the services plugged in still
    // stand; from the first step on nothing sounds, so a component's OnDisable or OnDestroy cannot
    // play through a device about to go. Runs once; the context is done afterwards.
    void TearDown();
    bool TearingDown() const { return tearingDown_; }

    Log log;
    Time time;
    // Two streams, so that a picture never changes the game: `random` draws what plays out
    // (spawns, chances, hunters, drops), `looksRandom` what is only seen or heard (coins in a
    // burst, sound variants, zone names). Turning effects off leaves `random`'s sequence alone.
    Random random;
    Random looksRandom;
    ScreenInfo screen;

    Scene& GetScene() { return *scene_; }
    RoutineScheduler& Routines() { return *routines_; }
    MainThreadQueue& MainThread() { return *mainThread_; }
    TweenSystem& Tweens() { return *tweens_; }
    InputSystem& Input() { return *input_; }

    // Services; the app or the test driver plugs them in before the scene is built.
    Prefs* prefs = nullptr;
    Clock* clock = nullptr;
    RemoteValues* remote = nullptr;  // designer-set values and the A/B group; none reads defaults
    Device* device = nullptr;
    AudioDevice* audio = nullptr;
    Clipboard* clipboard = nullptr;  // none: text fields share one in memory
    // A sound by key and volume; the game points this at its audio manager.
    std::function<void(const std::string&, float)> playSound;
    void PlaySound(const std::string& key, float volume) {
        if (playSound && !tearingDown_) playSound(key, volume);
    }

    // Per-run home of what would be class statics: Statics<MergeSlotShared>().anyDragging.
    template <class T>
    T& Statics() {
        const size_t index = detail::TypeSlot<T>();
        if (index >= statics_.size()) statics_.resize(index + 1);
        auto& slot = statics_[index];
        if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }

    // The one component of type T, found in the scene on first use and remembered.
    template <class T>
    T* Instance();
    void RegisterInstance(const std::type_index& t, Component* c);
    void ForgetInstance(Component* c);

    // Lookups of a type that is nowhere in the scene (the match board while its screen is shut)
    // remember that, until a component of that type is attached: then they look again.
    bool KnownAbsent(size_t typeSlot) const;
    void NoteAbsent(size_t typeSlot, bool (*isOne)(const Component*));
    // The scene tells of every component attached, and of every one destroyed.
    void OnAttached(const Component* c);
    void OnDetached(const Component* c);

    // Every component in the scene that is a T, kept up to date as components come and go, in no
    // particular order; the first ask walks the scene once. For lookups of many objects made often
    // while the scene changes all the time (the save's managers), where walking it each time costs.
    struct TrackedKind {
        size_t slot;
        void* (*cast)(Component*);                                  // the T* of a component, or null
        std::vector<std::pair<const std::type_info*, bool>> kinds;  // which dynamic types are Ts
        std::vector<std::pair<Component*, void*>> items;
        void* Cast(Component* c);
    };
    template <class T>
    const std::vector<std::pair<Component*, void*>>& Tracked();

    // Phases of the frame that systems hook into.
    Event<float, float> onTimers;  // (scaled dt, unscaled dt)
    Event<> onAfterDraw;
    Event<> onQuit;
    Event<bool> onApplicationPause;  // true going to the background, false coming back
    Event<> onActiveSceneChanged;

    bool quitRequested = false;
    bool headless = true;

  private:
    bool tearingDown_ = false;
    std::vector<std::shared_ptr<void>> statics_;  // by type slot
    std::vector<Component*> instances_;           // by type slot
    struct Absent {
        size_t slot;
        bool (*isOne)(const Component*);
    };
    std::vector<Absent> absent_;                         // a handful of types at most
    std::vector<std::unique_ptr<TrackedKind>> tracked_;  // a handful of types at most
    TrackedKind& StartTracking(size_t slot, void* (*cast)(Component*));
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<MainThreadQueue> mainThread_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<InputSystem> input_;
    std::unique_ptr<Scene> scene_;  // declared last: torn down first, while the rest still stands
};

}  // namespace lk

namespace lk {

// Scene lookups: root objects of the active scene in order, each hierarchy depth first,
// inactive objects included. Objects queued for destruction and objects kept across scene
// loads are skipped unless includePersistent is set.
struct ObjectFinder {
    template <class T>
    static T* FindFirst(GameContext& ctx, bool includePersistent = false);
    template <class T>
    static std::vector<T*> FindAll(GameContext& ctx, bool includePersistent = false);
    // What FindAll finds, in the same order, from the context's running list of Ts instead of a
    // walk over the whole scene: for many objects asked for often.
    template <class T>
    static std::vector<T*> FindAllTracked(GameContext& ctx, bool includePersistent = false);
};

namespace detail {
// Those of the items that FindAll would find, in its order (the found pointers).
std::vector<void*> InSceneOrder(const std::vector<std::pair<Component*, void*>>& items,
                                bool includePersistent);
}  // namespace detail

}  // namespace lk

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace lk {
namespace detail {
template <class T>
T* FindFirstIn(const Node& n) {
    if (!n.IsDestroyed()) {
        if (auto p = n.GetComponent<T>()) return p;
        for (auto& c : n.Children())
            if (auto p = FindFirstIn<T>(*c)) return p;
    }
    return nullptr;
}
// Whether any T hangs anywhere below n, queued for destruction or not.
template <class T>
bool AnyIn(const Node& n) {
    if (n.GetComponent<T>()) return true;
    for (auto& c : n.Children())
        if (AnyIn<T>(*c)) return true;
    return false;
}
template <class T>
void FindAllIn(const Node& n, std::vector<T*>& out) {
    if (n.IsDestroyed()) return;
    for (auto& c : n.Components())
        if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
    for (auto& c : n.Children()) FindAllIn<T>(*c, out);
}
}  // namespace detail

template <class T>
T* ObjectFinder::FindFirst(GameContext& ctx, bool includePersistent) {
    const size_t slot = detail::TypeSlot<T>();
    if (ctx.KnownAbsent(slot)) return nullptr;
    const Node& root = ctx.GetScene().Root();
    for (auto& r : root.Children())
        if (includePersistent || !r->persistent)
            if (auto p = detail::FindFirstIn<T>(*r)) return p;
    // Not found: when none exists at all, not even skipped, the next looks are free.
    if (!detail::AnyIn<T>(root))
        ctx.NoteAbsent(slot, [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    return nullptr;
}
template <class T>
std::vector<T*> ObjectFinder::FindAll(GameContext& ctx, bool includePersistent) {
    std::vector<T*> out;
    for (auto& r : ctx.GetScene().Root().Children())
        if (includePersistent || !r->persistent) detail::FindAllIn<T>(*r, out);
    return out;
}
}  // namespace lk

namespace lk {
template <class T>
std::vector<T*> ObjectFinder::FindAllTracked(GameContext& ctx, bool includePersistent) {
    std::vector<T*> out;
    for (void* p : detail::InSceneOrder(ctx.Tracked<T>(), includePersistent))
        out.push_back(static_cast<T*>(p));
    return out;
}
template <class T>
const std::vector<std::pair<Component*, void*>>& GameContext::Tracked() {
    const size_t slot = detail::TypeSlot<T>();
    for (auto& t : tracked_)
        if (t->slot == slot) return t->items;
    return StartTracking(slot, [](Component* c) -> void* { return dynamic_cast<T*>(c); }).items;
}
template <class T>
T* GameContext::Instance() {
    const size_t index = detail::TypeSlot<T>();
    if (index < instances_.size() && instances_[index]) return static_cast<T*>(instances_[index]);
    T* found = ObjectFinder::FindFirst<T>(*this);
    if (found) {
        if (index >= instances_.size()) instances_.resize(index + 1, nullptr);
        instances_[index] = found;
    }
    return found;
}
}  // namespace lk
