#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "services/remoteconfig/RemoteConfigDictionary.h"
#include "services/remoteconfig/RemoteConfigPlatform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class GameContext;

// Something that takes a remote value when values arrive and when a scene loads.
class IRemoteConfigComponent {
  public:
    virtual ~IRemoteConfigComponent() = default;
    virtual std::string Key() const = 0;
    virtual RemoteValue GetDefaultValue() const = 0;
    virtual void SetValue(const RemoteValue& value, bool valueObtained) = 0;
    virtual void OnSceneChange() = 0;
};

// Owns the one remote source and the components it feeds. Fetching starts only once the player
// has accepted the terms, and stops if they are withdrawn.
struct RemoteConfigManager {
    std::unique_ptr<RemoteConfigPlatform> RemoteConfigPlatform_;
    std::vector<IRemoteConfigComponent*> RemoteConfigComponents;  // code-side first, then the scene's
    std::vector<IRemoteConfigComponent*> codeComponents;
    std::vector<EventToken> tokens;
    bool initialized = false;

    static RemoteConfigManager& Of(GameContext& ctx);
    static void Initialize(GameContext& ctx, std::unique_ptr<RemoteConfigPlatform> platform);
    static RemoteConfigPlatform* Platform(GameContext& ctx) { return Of(ctx).RemoteConfigPlatform_.get(); }
    // Asks the source for a key as text and converts it to the default's kind.
    template <class T>
    static bool TryGetRemoteValue(GameContext& ctx, const std::string& key, T& value) {
        std::string text;
        if (!RemoteSourceText(ctx, key, text)) return false;
        T v{};
        if (!TryGetValueFromString(text, v)) return false;
        value = v;
        return true;
    }
    static void AddCodeComponent(GameContext& ctx, IRemoteConfigComponent* c);
    // Every component asks the source for its key with its default.
    static void UpdatePass(GameContext& ctx);
    static void RefreshSceneComponents(GameContext& ctx);
};

// A configurable scene value: on every scene load and every new set of values it reads its key
// and raises OnValueSet, then the conditional events whose check value it equals.
template <class T>
class RemoteConfigSceneValue : public Component, public IRemoteConfigComponent {
  public:
    struct ConditionalConfig {
        T checkValue{};
        std::function<void()> onValueSelected;
    };
    std::string key;
    T defaultValue{};
    bool hasObtainedValue = false;
    bool callIfNotConfigured = true;
    std::function<void(const T&)> OnValueSet;
    std::vector<ConditionalConfig> ConditionalConfigurations;

    std::string Key() const override { return key; }
    RemoteValue GetDefaultValue() const override { return defaultValue; }
    void OnSceneChange() override {
        T v{};
        const bool obtained = RemoteConfigDictionary::TryGetRemoteValue<T>(Ctx(), key, v);
        if (obtained) hasObtainedValue = true;
        SetValue(obtained ? RemoteValue(v) : RemoteValue(defaultValue), obtained);
    }
    void SetValue(const RemoteValue& value, bool obtained) override {
        const T* v = std::get_if<T>(&value);
        if (!v) return;
        if (!obtained && !callIfNotConfigured) return;
        if (OnValueSet) OnValueSet(*v);
        for (auto& c : ConditionalConfigurations)
            if (*v == c.checkValue && c.onValueSelected) c.onValueSelected();
    }
    std::string TypeName() const override { return "RemoteConfigSceneValue"; }
};
using RemoteConfigBoolSceneValue = RemoteConfigSceneValue<bool>;
using RemoteConfigFloatSceneValue = RemoteConfigSceneValue<float>;
using RemoteConfigIntSceneValue = RemoteConfigSceneValue<int>;
using RemoteConfigStringSceneValue = RemoteConfigSceneValue<std::string>;

}  // namespace lk
