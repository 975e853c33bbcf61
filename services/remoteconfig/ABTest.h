#pragma once
#include "engine/platform/RemoteValues.h"

#include <string>

namespace lk {

class GameContext;

enum class TestGroup { GroupA = 0, GroupB = 1 };
enum class ABGroup { GroupA = 0, GroupB = 1 };

// The player's A/B group, drawn once per installation and kept in the preferences.
struct ABTest {
    static constexpr const char* kGroupKey = "abTestGroup";
    static TestGroup GetGroup(GameContext& ctx);
    // The other group, when one is stored; nothing otherwise.
    static void SwitchABGroup(GameContext& ctx);
    static const char* Name(TestGroup g) { return g == TestGroup::GroupB ? "GroupB" : "GroupA"; }
};

// The analytics helper's view of the same stored group.
struct ABTestGroup {
    static ABGroup Group(GameContext& ctx) { return static_cast<ABGroup>(ABTest::GetGroup(ctx)); }
    static ABGroup CycleABGroup(GameContext& ctx);
};

// What the game reads through GameContext::remote: remote values through the dictionary (cache,
// source, stored copy, default) and the group from ABTest.
class ServiceRemoteValues : public RemoteValues {
  public:
    explicit ServiceRemoteValues(GameContext& ctx) : ctx_(ctx) {}
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    std::string GetGroup() override;
    void SwitchABGroup() override;

  private:
    GameContext& ctx_;
};

}  // namespace lk
