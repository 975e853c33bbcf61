#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lk {

// A subscription handle. Unsubscribing during a raise is safe: the listener is skipped from
// then on and removed once the outermost raise is over.
struct EventToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() : impl_(std::make_shared<Impl>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Subscribe(Handler h) { return impl_->Subscribe(std::move(h)); }
    void Unsubscribe(EventToken& t) {
        impl_->Unsubscribe(t.id);
        t.id = 0;
    }
    void Raise(Args... args) {
        auto keep = impl_;  // a listener may destroy the owner of this event
        keep->Raise(args...);
    }
    void operator()(Args... args) { Raise(args...); }
    size_t ListenerCount() const { return impl_->Count(); }
    bool HasListeners() const { return impl_->Count() > 0; }
    void Clear() { impl_->ClearAll(); }

    // Unsubscribes later if the event still exists then; used by Subscriptions.
    std::function<void()> Unsubscriber(EventToken t) {
        std::weak_ptr<Impl> w = impl_;
        return [w, id = t.id] {
            if (auto p = w.lock()) p->Unsubscribe(id);
        };
    }

  private:
    struct Entry {
        uint64_t id;
        Handler handler;
    };
    struct Impl {
        std::vector<Entry> entries;
        uint64_t nextId = 0;
        int depth = 0;
        bool dirty = false;

        EventToken Subscribe(Handler h) {
            EventToken t{++nextId};
            entries.push_back({t.id, std::move(h)});
            return t;
        }
        void Unsubscribe(uint64_t id) {
            if (id == 0) return;
            for (auto& e : entries)
                if (e.id == id) {
                    e.id = 0;
                    dirty = true;
                }
            if (depth == 0) Compact();
        }
        void Raise(Args... args) {
            ++depth;
            // Listeners added during the raise wait for the next one.
            const size_t n = entries.size();
            for (size_t i = 0; i < n; ++i) {
                if (entries[i].id == 0) continue;
                Handler h = entries[i].handler;  // a copy: the handler may unsubscribe itself
                h(args...);
            }
            if (--depth == 0 && dirty) Compact();
        }
        size_t Count() const {
            size_t c = 0;
            for (auto& e : entries) c += e.id != 0;
            return c;
        }
        void ClearAll() {
            for (auto& e : entries) e.id = 0;
            dirty = true;
            if (depth == 0) Compact();
        }
        void Compact() {
            std::vector<Entry> kept;
            kept.reserve(entries.size());
            for (auto& e : entries)
                if (e.id != 0) kept.push_back(std::move(e));
            entries = std::move(kept);
            dirty = false;
        }
    };
    std::shared_ptr<Impl> impl_;
};

// Unsubscribes everything on destruction; components keep one for what they listen to.
class Subscriptions {
  public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    ~Subscriptions() { Clear(); }
    template <class... Args, class F>
    void Add(Event<Args...>& ev, F&& f) {
        EventToken t = ev.Subscribe(std::forward<F>(f));
        undo_.push_back(ev.Unsubscriber(t));
    }
    void Clear() {
        auto u = std::move(undo_);
        undo_.clear();
        for (auto& f : u) f();
    }
    size_t Count() const { return undo_.size(); }

  private:
    std::vector<std::function<void()>> undo_;
};

}  // namespace lk
