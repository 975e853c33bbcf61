/*
 * Keeps the player's test group in the preferences and serves it, along with remote values, to the
 * game. The first GetGroup draws a group and stores it, and later calls read it back.
 * ServiceRemoteValues only forwards, to ABTest for the group and to RemoteConfigDictionary for
 * values.
 */
#include "services/remoteconfig/ABTest.h"

#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/remoteconfig/RemoteConfigDictionary.h"

namespace lk {

TestGroup ABTest::GetGroup(GameContext& ctx) {
    // With nowhere to keep a draw, the answer is a steady GroupA and no random number is used.
    if (!ctx.prefs) return TestGroup::GroupA;
    if (ctx.prefs->HasKey(kGroupKey))
        return ctx.prefs->GetInt(kGroupKey) == 1 ? TestGroup::GroupB : TestGroup::GroupA;
    // Drawn from the looks stream: choosing a group must not shift the game's own draws.
    const int g = ctx.looksRandom.Range(0, 2);
    ctx.prefs->SetInt(kGroupKey, g);
    return g == 1 ? TestGroup::GroupB : TestGroup::GroupA;
}

void ABTest::SwitchABGroup(GameContext& ctx) {
    if (!ctx.prefs || !ctx.prefs->HasKey(kGroupKey)) return;
    ctx.prefs->SetInt(kGroupKey, ctx.prefs->GetInt(kGroupKey) == 0 ? 1 : 0);
}

ABGroup ABTestGroup::CycleABGroup(GameContext& ctx) {
    // GetGroup draws and stores a group if there is none, so unlike SwitchABGroup this also works
    // on a fresh installation. From GroupB: (1 + 1) % 2 = 0, GroupA.
    const int next = (static_cast<int>(ABTest::GetGroup(ctx)) + 1) % 2;
    if (ctx.prefs) ctx.prefs->SetInt(ABTest::kGroupKey, next);
    return static_cast<ABGroup>(next);
}

std::string ServiceRemoteValues::GetString(const std::string& key, const std::string& defaultValue) {
    return RemoteConfigDictionary::GetRemoteValue<std::string>(ctx_, key, defaultValue);
}

float ServiceRemoteValues::GetFloat(const std::string& key, float defaultValue) {
    return RemoteConfigDictionary::GetRemoteValue<float>(ctx_, key, defaultValue);
}

std::string ServiceRemoteValues::GetGroup() {
    return ABTest::Name(ABTest::GetGroup(ctx_));
}

void ServiceRemoteValues::SwitchABGroup() {
    ABTest::SwitchABGroup(ctx_);
}

}  // namespace lk
