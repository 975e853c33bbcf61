#include "game/board/AutoMerger.h"

#include "engine/platform/Clock.h"
#include "engine/scene/GameContext.h"
#include "game/board/GameManager.h"
#include "persistence/SaveData.h"

#include <algorithm>

namespace lk {

DateTime AutoMerger::Now() {
    return Ctx().clock ? Ctx().clock->Now() : DateTime{};
}

void AutoMerger::Begin() {
    if (currentlyMerging) return;
    currentlyMerging = true;  // at once, so a second call in the same frame extends instead
    routine_ = StartRoutine(Run());
}

// The routine stops with the object; it picks up again when the object comes back.
void AutoMerger::OnDisable() {
    currentlyMerging = false;
    routine_ = 0;
}

void AutoMerger::OnEnable() {
    if (autoOn || Now() < end) Begin();
}

bool AutoMerger::StartMerging(bool fromGems) {
    if (!currentlyMerging) {
        end = Now().AddMinutes(fromGems ? kGemMinutes : kIdleMinutes);
        Begin();
        return true;
    }
    if (!fromGems && GetMinutesRemaining() <= kRoomForMoreMinutes) {
        end = end.AddMinutes(kClaimMinutes);
        return true;
    }
    return false;
}

void AutoMerger::AddMinutesToAutoMerge(int minutes) {
    if (currentlyMerging) {
        end = end.AddMinutes(minutes);
        return;
    }
    end = Now().AddMinutes(minutes);
    Begin();
}

bool AutoMerger::Toggle() {
    autoOn = !autoOn;
    if (autoOn) Begin();
    return autoOn;
}

double AutoMerger::GetMinutesRemaining() {
    if (!currentlyMerging) return -1;
    return DateTime::SecondsBetween(Now(), end) / 60.0;
}

std::string AutoMerger::Save() const {
    return SaveDateTime(end);
}

void AutoMerger::Load(const std::string& data, bool toggleOn) {
    autoOn = toggleOn;
    const DateTime now = Now();
    end = GetDateTime(data, now.AddHours(-1), &Ctx().log);
    if (now < end) Begin();
}

void AutoMerger::LoadDefault() {
    end = Now().AddHours(-1);
    autoOn = false;
}

Routine AutoMerger::Run() {
    currentlyMerging = true;
    for (;;) {
        if (!(Now() < end) && !autoOn) break;
        auto* gm = GameManager::Instance(Ctx());
        const bool merged = gm && gm->AutoMerge(false);
        // Never faster than the board fills: at most every 2 s, sooner when spawns come quicker.
        const double pause = merged ? std::min(2.0, static_cast<double>(gm->maxSpawnTime)) : 1.0;
        co_await WaitSeconds(pause);
    }
    currentlyMerging = false;
    routine_ = 0;
}

}  // namespace lk
