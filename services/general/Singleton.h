/*
 * Hands out one shared component of type T per GameContext, keeping the pointer, its life token
 * and a lock in the context's statics. Instance tries three sources in order: the remembered
 * object, one found by a search, then a new persistent node. Whatever it finds or makes is
 * remembered for the next call.
 */
#pragma once
#include "engine/scene/GameContext.h"
#include "services/general/TypeName.h"

#include <mutex>

namespace lk {

// The single live T of a run: found in the loaded scenes on first use, or made (and kept
// across scene loads) when there is none.
template <class T>
class Singleton {
  public:
    static T* Instance(GameContext& ctx) {
        auto& st = ctx.Statics<State>();
        std::lock_guard<std::mutex> guard(st.lock);
        // The raw pointer counts only while its node's token lives; once that has expired, the
        // search below runs again.
        if (st.instance && !st.alive.expired()) return st.instance;
        auto all = ObjectFinder::FindAll<T>(ctx, true);
        if (all.size() > 1)
            ctx.log.Error(
                "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                "Reopening the scene might fix it.");
        if (!all.empty()) {
            // With several found, the first one wins and stays the answer while its node lives.
            st.instance = all.front();
            st.alive = st.instance->GetNode().AliveToken();
            if (all.size() == 1)
                ctx.log.Info("[Singleton] Using instance already created: " + st.instance->GetNode().name);
            return st.instance;
        }
        const std::string cls = ShortTypeName<T>();
        Node* n = ctx.GetScene().CreateNode("(singleton) " + cls);
        n->persistent = true;
        st.instance = n->AddComponent<T>();
        st.alive = n->AliveToken();
        ctx.log.Info("[Singleton] An instance of " + cls + " is needed in the scene, so '" + n->name +
                     "' was created with DontDestroyOnLoad.");
        return st.instance;
    }

  private:
    struct State {
        T* instance = nullptr;
        std::weak_ptr<void> alive;
        std::mutex lock;
    };
};

}  // namespace lk
