#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

#include <map>
#include <string>

namespace lk {

// Direct use of the analytics service beside AnalyticsManager: its own cache of remote values,
// compound design and progression events, and the "cheater" flag that silences them.
class AnalyticsSdkManager : public Component {
  public:
    static constexpr const char* kCheaterKey = "cheater";
    struct Shared {
        AnalyticsSdkManager* instance = nullptr;
        Event<> OnLoadRemoteConfigs;
    };
    static Shared& Statics(GameContext& ctx);
    static AnalyticsSdkManager* Instance(GameContext& ctx) { return Statics(ctx).instance; }

    std::map<std::string, std::string> remoteConfigs;
    bool remoteConfigsReady = false;
    bool isCheater = false;
    std::string customDimension;

    void Awake() override;
    void OnDestroy() override;

    std::string GetRemoteValue(const std::string& key, const std::string& defaultValue);
    int GetRemoteValue(const std::string& key, int defaultValue);
    float GetRemoteValue(const std::string& key, float defaultValue);
    // A completed progression with its three levels.
    void NewProgressionEvent(const std::string& progression01, const std::string& progression02,
                             const std::string& progression03, int score);
    void NewCompoundDesignEvent(const std::string& data);
    void NewCompoundDesignEvent(float value, const std::string& data);
    bool IsCheater() const { return isCheater; }
    void IsCheater(bool value);

    std::string TypeName() const override { return "AnalyticsSdkManager"; }

  private:
    void StartSdk();
    void OnRemoteConfigsUpdated();
    bool remoteText(const std::string& key, std::string& text);
    EventToken updates_;
    bool subscribed_ = false;
};

}  // namespace lk
