#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <functional>
#include <map>
#include <string>

namespace lk {

class GameContext;

struct DynamicShared {
    Event<const std::string&, bool> OnValueChange;
    Event<const std::string&, Vec3> OnDynamicPosChange;
};

// Named boolean flags that scene elements follow ("showCooldown", "reviving").
class DynamicValueManager : public Component {
  public:
    static DynamicValueManager* Instance(GameContext& ctx);
    static Event<const std::string&, bool>& OnValueChange(GameContext& ctx);
    static void Set(GameContext& ctx, const std::string& id, bool value);
    static bool Get(GameContext& ctx, const std::string& id);
    bool GetValue(const std::string& id) const;
    void SetValue(const std::string& id, bool value);
    std::string TypeName() const override { return "DynamicValueManager"; }

  private:
    std::map<std::string, bool> values_;
};

// A named marker; moving it tells its own listener and, when it has an id, everyone.
class DynamicTrackingTarget : public Component {
  public:
    std::string id;
    std::function<void(Vec3)> onPositionChange;

    static Event<const std::string&, Vec3>& OnDynamicPosChange(GameContext& ctx);
    static DynamicTrackingTarget* GetTargetWithID(GameContext& ctx, const std::string& id);
    Vec3 Position() const;
    void SetPosition(Vec3 p);
    std::string TypeName() const override { return "DynamicTrackingTarget"; }
};

}  // namespace lk
