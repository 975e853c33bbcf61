#pragma once
#include <map>
#include <string>

namespace lk {

// Values a designer can change without a new build ("infectOn", "match3Time") and the player's
// A/B group. A key that is missing reads as the caller's default.
class RemoteValues {
  public:
    virtual ~RemoteValues() = default;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    // The value read as a number; missing or not a number gives the default.
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    // "GroupA", "GroupB", or empty while no group is known.
    virtual std::string GetGroup() = 0;
    // Moves the player to the other A/B group (a developer's switch).
    virtual void SwitchABGroup() = 0;
};

// Values held in memory: the desktop build fills it from a local file, tests set what they need.
class MemoryRemoteValues : public RemoteValues {
  public:
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    std::string GetGroup() override { return group; }
    void SwitchABGroup() override { group = group == "GroupB" ? "GroupA" : "GroupB"; }
    void Set(const std::string& key, const std::string& value) { values[key] = value; }

    std::map<std::string, std::string> values;
    std::string group;
};

}  // namespace lk
