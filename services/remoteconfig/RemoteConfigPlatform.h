#pragma once
#include "engine/core/Event.h"

#include <functional>
#include <string>

namespace lk {

// The A/B test the service put this player in.
struct ABTestInfo {
    std::string testId;
    std::string variantId;
};

// Where remote values come from. One per run; it starts fetching only when told to.
class RemoteConfigPlatform {
  public:
    static constexpr const char* SerializedPlayerInfoSaveKey = "RemoteConfigSerializedPlayerInfoSaveKey";
    virtual ~RemoteConfigPlatform() = default;

    virtual ABTestInfo GetABTestInfo() = 0;
    // Starts fetching; onComplete runs whenever a new set of values has arrived (it may run
    // more than once).
    virtual void OnInitialize(std::function<void()> onComplete) = 0;
    // Stops fetching; the values already read stay readable.
    virtual void Stop() {}
    // The text of a key; false when the source has none.
    virtual bool TryGetText(const std::string& key, std::string& text) = 0;
    // Called every frame with real seconds, on the main thread.
    virtual void Poll(float /*realDt*/) {}

    bool Started() const { return started; }

    Event<> RemoteConfigDataUpdatedAction;
    ABTestInfo Info;
    bool started = false;
};

}  // namespace lk
