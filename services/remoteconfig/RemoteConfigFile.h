#pragma once
#include "services/remoteconfig/RemoteConfigPlatform.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace lk {

class GameContext;

// The desktop's remote values: one JSON object in a file ("remote-config.json" in the data
// folder), so a designer retunes the game while it runs. The file is looked at once a second and
// read again when it changes. It is anyone's to edit: it is read only up to a size, parsed without
// exceptions, and each reader checks the range of its own value.
class RemoteConfigFile : public RemoteConfigPlatform {
  public:
    static constexpr size_t kMaxBytes = 64 * 1024;
    static constexpr float kPollSeconds = 1.0f;

    RemoteConfigFile(GameContext& ctx, std::string path);

    ABTestInfo GetABTestInfo() override { return info_; }
    void OnInitialize(std::function<void()> onComplete) override;
    void Stop() override;
    bool TryGetText(const std::string& key, std::string& text) override;
    void Poll(float realDt) override;

    const std::string& Path() const { return path_; }
    int Reads() const { return reads_; }

  private:
    // Reads the file when its stamp differs from the last one; true when the values were replaced.
    bool ReadIfChanged();

    GameContext& ctx_;
    std::string path_;
    std::function<void()> onComplete_;
    std::map<std::string, std::string> values_;
    ABTestInfo info_;
    std::string stamp_;  // size and modification time last seen; empty when there was no file
    bool seen_ = false;
    float sincePoll_ = 0;
    int reads_ = 0;
};

}  // namespace lk
