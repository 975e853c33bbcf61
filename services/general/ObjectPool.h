/*
 * Keeps a fixed set of reusable objects and, separately, throttles a component by switching it on
 * and off. The pool fills itself in Awake and parks its objects under an inactive parent. Whether
 * an object is free is read from its active state in the hierarchy, so no list of borrowed objects
 * is kept. Objects come back by raising LifespanEndAction or through an explicit return.
 */
#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameContext.h"

#include <functional>
#include <string>
#include <vector>

namespace lk {

// Implemented by pooled components; raise LifespanEndAction when done to go back to the pool.
class IPoolObject {
  public:
    virtual ~IPoolObject() = default;
    virtual Component* PoolObjectComponent() = 0;
    Event<IPoolObject*> LifespanEndAction;
    virtual void OnReturnToPool() {}
};

// A fixed set of copies made once up front, so taking one never creates objects.
// An object is available while it is not active in the scene.
template <class T>
class ObjectPoolGeneric : public Component {
  public:
    // Builds one copy under the given parent and returns its T.
    using Template = std::function<T*(GameContext&, Node* parent, const std::string& name)>;

    int totalObjectsToPool = 10;
    // Must be set before InitializePool can do anything; if it is still empty in Awake, set it and
    // call InitializePool again.
    Template ObjectTemplate;
    std::string templateName = "PooledObject";
    Node* poolParent = nullptr;
    Event<T*> ObjectReturnedToPoolAction;
    Event<> PoolInitialisedAction;
    Event<T*> objectEndLifespanEvent;

    void InitializePool() {
        if (hasInitialized_ || !ObjectTemplate) return;
        if (!poolParent) poolParent = GetNode().AddChild("PoolParent");
        for (int i = 0; i < totalObjectsToPool; ++i) {
            T* obj = ObjectTemplate(Ctx(), poolParent, templateName + std::to_string(i));
            // A copy that could not be built is skipped, so TotalPooledObjects can be lower than
            // totalObjectsToPool.
            if (!obj) continue;
            obj->LifespanEndAction.Subscribe([this, obj](IPoolObject*) { OnLifespanEnd(obj); });
            pooled_.push_back(obj);
        }
        PoolInitialisedAction.Raise();
        // Switching the parent off makes the copies under it available. PoolInitialisedAction has
        // been raised by then, so its listeners still see the parent as it was.
        poolParent->SetActive(false);
        OnInitialize();
        hasInitialized_ = true;
    }
    bool HasInitialized() const { return hasInitialized_; }

    // Finds an object without reserving it: until the caller makes it active in the hierarchy, a
    // second call returns the same one. Null means that all are in use.
    T* GetFirstAvailableObject() {
        for (T* o : pooled_)
            if (Available(o)) return o;
        return nullptr;
    }
    int GetAvailableObjectsRemaining() const {
        int n = 0;
        for (T* o : pooled_) n += Available(o);
        return n;
    }
    int TotalPooledObjects() const { return static_cast<int>(pooled_.size()); }
    const std::vector<T*>& AllPooledObjects() const { return pooled_; }

    void ReturnObjectToPool(T* obj) {
        Node& n = obj->PoolObjectComponent()->GetNode();
        // The move under the inactive parent is what frees the object. It comes before
        // OnReturnToPool, so that hook runs on an object already parked.
        n.SetParent(poolParent);
        obj->OnReturnToPool();
        ObjectReturnedToPoolAction.Raise(obj);
    }
    void ReturnAllObjectsToPool() {
        // Parked objects are skipped, so they get no second OnReturnToPool or return event.
        for (T* o : pooled_)
            if (!Available(o)) ReturnObjectToPool(o);
    }
    void Reset() {
        // OnReset runs while borrowed objects are still out.
        OnReset();
        ReturnAllObjectsToPool();
    }
    std::string TypeName() const override { return "ObjectPool"; }

  protected:
    void Awake() override { InitializePool(); }
    virtual void OnInitialize() {}
    virtual void OnReset() {}

  private:
    bool Available(T* o) const {
        Node& n = o->PoolObjectComponent()->GetNode();
        return !n.ActiveInHierarchy();
    }
    void OnLifespanEnd(T* obj) {
        objectEndLifespanEvent.Raise(obj);
        ReturnObjectToPool(obj);
    }
    std::vector<T*> pooled_;
    bool hasInitialized_ = false;
};

// Lets a component run only one frame in every N.
class LimitComponentUpdateFrames : public Component {
  public:
    Component* limitComponent = nullptr;
    int updateEveryFrame = 1;
    int currentFrameCounter = 0;
    bool useRandomStartSeed = false;
    std::string TypeName() const override { return "LimitComponentUpdateFrames"; }

  protected:
    void Awake() override {
        if (useRandomStartSeed && updateEveryFrame > 1)
            currentFrameCounter = Ctx().random.Range(1, updateEveryFrame + 1);
    }
    // With updateEveryFrame at 3 and the counter at 0, the calls count 1 (off), 2 (off), 3 (on,
    // back to 0). With 1 the component is switched on every time.
    void LateUpdate(float) override {
        if (!limitComponent) return;
        ++currentFrameCounter;
        if (currentFrameCounter < updateEveryFrame) {
            limitComponent->SetEnabled(false);
        } else {
            limitComponent->SetEnabled(true);
            currentFrameCounter = 0;
        }
    }
};

}  // namespace lk
