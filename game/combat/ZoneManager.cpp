/*
 * Counts kills towards the current zone's requirement and, once it is met, moves the fight on to
 * the next zone. IncrementKillCount starts the transition routine, which waits for
 * RegisterLastDeath and for the main game state before it raises the level, announces the zone and
 * respawns the hunters. The requirement is stored rather than computed on reading, so
 * SetRequirement has to follow a change of currentLevel. Levels count from 0 in the code and the
 * save file, and from 1 on screen.
 */
#include "game/combat/ZoneManager.h"

#include "engine/core/Format.h"
#include "engine/core/Random.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameManager.h"
#include "game/combat/EnemyManager.h"
#include "game/economy/StatTracker.h"
#include "persistence/SaveRange.h"
#include "presentation/BackgroundManager.h"
#include "presentation/UIManager.h"
#include "services/notifications/NotificationDisplay.h"

#include <cmath>
#include <typeindex>

#include <algorithm>

namespace lk {

// Builds "noun suffix" or "prefix noun", weighted by the sizes of the two pools. With 1 suffix and
// 3 prefixes the threshold is 1 - 1/3, about 0.67: a roll of 0.5 picks a prefix, one of 0.8 a
// suffix. Without suffixes the threshold is 1 and the prefix form is used. An empty pool adds an
// empty word.
std::string Zone::GetName(Random& random) const {
    auto pick = [&random](const std::vector<std::string>& v) -> std::string {
        return v.empty() ? std::string() : v[random.Range(0, static_cast<int>(v.size()))];
    };
    double s = static_cast<double>(suffixes.size()), p = static_cast<double>(prefixes.size());
    double a = s < p ? 1 - s / p : (s > 0 ? p / s : 1);
    double v = random.Value01();
    if (a < v) return Format("{0} {1}", pick(nouns), pick(suffixes));
    return Format("{0} {1}", pick(prefixes), pick(nouns));
}

ZoneManager* ZoneManager::Instance(GameContext& ctx) {
    return ctx.Instance<ZoneManager>();
}

void ZoneManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(ZoneManager)), this);
    BoardHooks::Of(Ctx()).zoneIncomeMult = [this] { return IncomeMult(); };
}

void ZoneManager::OnDestroy() {
    BoardHooks::Of(Ctx()).zoneIncomeMult = nullptr;
}

// Linear and exponential growth multiplied: 1 at level 0, and at level 32 it is 2 * 1.01^32, about
// 2.75.
double ZoneManager::HealthMult() const {
    return (1 + currentLevel * 0.03125) * std::pow(1.01, currentLevel);
}

// Living hunters count as kills to come, so the zone does not spawn more than it needs: with 10
// required, 7 killed and 3 alive, no more may come.
bool ZoneManager::CanMoreSpawn() const {
    auto* enemies = EnemyManager::Instance(const_cast<GameContext&>(Ctx()));
    int alive = enemies ? enemies->CountAlive() : 0;
    return killedThisLevel + alive < required;
}

std::string ZoneManager::FormatCurrentZone() const {
    int shown = currentLevel + 1;
    if (shown < 10000) return std::to_string(shown);
    // Large zone numbers are grouped by thousands.
    std::string digits = std::to_string(shown), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits is left: 12345 has three left at i = 2
        // and becomes 12,345.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

void ZoneManager::RefreshTexts() {
    if (currentZoneText) currentZoneText->text = "Zone " + FormatCurrentZone();
    if (killCountText) killCountText->text = Format("{0}/{1}", killedThisLevel, required);
}

void ZoneManager::IncrementKillCount() {
    ++killedThisLevel;
    // The counter jumps in size here, and Update eases it back to 1.
    if (killCountText) killCountText->GetNode().scale = {1.125f, 1.125f};
    if (killedThisLevel < required) {
        if (killCountText) killCountText->text = Format("{0}/{1}", killedThisLevel, required);
        return;
    }
    Ctx().log.Info("Zone Cleared");
    if (killCountText) killCountText->text = Format("{0}/{0}", required);
    StartRoutine(TransitionToNewZone());
}

// Outside a transition the callback is empty and the call is lost, so the last death has to be
// reported after the kill that started the transition.
void ZoneManager::RegisterLastDeath() {
    if (registerLastDeath) registerLastDeath();
}

void ZoneManager::NotifyRemaining() {
    if (Remaining() > 0)
        NotificationDisplay::Show(Ctx(), Format("Defeat {0} more hunters to advance", Remaining()));
}

// Until the last death is reported, level and kills keep their old values, so a save made then
// holds a full kill count; Load recognises that as a zone already won.
Routine ZoneManager::TransitionToNewZone() {
    transitioning_ = true;
    waitingForLastDeath_ = true;
    registerLastDeath = [this] { waitingForLastDeath_ = false; };
    // A named awaiter: g++ 12 mishandles temporaries with captures inside co_await.
    WaitUntil lastOneGone([this] {
        auto* gm = GameManager::Instance(Ctx());
        return !waitingForLastDeath_ && (!gm || gm->CurrentState() == GameState::MainGame);
    });
    co_await lastOneGone;
    co_await WaitSeconds(0.1);
    int background = 0;
    if (auto* bg = BackgroundManager::Instance(Ctx())) background = bg->NextBackground();
    ++currentLevel;
    RecordZone();
    killedThisLevel = 0;
    // After the level has gone up, since the requirement grows with it: level 3 needs 25 kills,
    // and from level 8 on it stays at 50.
    SetRequirement();
    co_await WaitSeconds(0.75);
    if (zoneIntroText) zoneIntroText->text = Format("Zone {0}", currentLevel + 1);
    // The name pool follows the background's index, wrapping round when there are fewer pools than
    // backgrounds.
    if (zoneNameText && !zones.empty())
        zoneNameText->text = zones[background % zones.size()].GetName(Ctx().looksRandom);
    if (announcement) {
        // Over the fight, its spells and the coins flying from it, so the new zone's name is read.
        announcement->SetAsLastSibling();
        announcement->SetActive(true);
        KeepAnnouncementUnderScreens();
    }
    Ctx().PlaySound("Victory", 0.75f);
    if (auto* enemies = EnemyManager::Instance(Ctx())) enemies->RespawnAll();
    RefreshTexts();
    co_await WaitSeconds(1.5);
    if (announcement) announcement->SetActive(false);
    // From here a reported death does nothing again, until the next zone is cleared.
    registerLastDeath = nullptr;
    transitioning_ = false;
}

void ZoneManager::KeepAnnouncementUnderScreens() {
    // It stands above everything, so an open screen hides it instead.
    auto* group = announcement ? announcement->GetComponent<Group>() : nullptr;
    if (!group) return;
    auto* ui = UIManager::Instance(Ctx());
    // Alpha is used instead of SetActive because Update calls this only while the announcement is
    // active; switched off, it could not come back when the screen closes.
    group->alpha = ui && ui->StackSize() > 0 ? 0.0f : 1.0f;
}

void ZoneManager::Update(float dt) {
    if (announcement && announcement->ActiveSelf()) KeepAnnouncementUnderScreens();
    if (!killCountText) return;
    Node& n = killCountText->GetNode();
    // Covers a 2 * dt share of the remaining distance: a frame of 0.1 seconds takes 1.125 to 1.1.
    // The clamp keeps a frame longer than half a second from overshooting.
    n.scale = Vec2::Lerp(n.scale, {1, 1}, Clamp01(2 * dt));
}

void ZoneManager::Save(SaveDictionary& saveData) {
    saveData["zone"] = static_cast<int32_t>(currentLevel);
    saveData["zoneKills"] = static_cast<int32_t>(killedThisLevel);
}

void ZoneManager::Load(const SaveDataWrapper& data) {
    // A damaged file's zone is brought back into what the game can count with.
    const SaveRange checked(data, Ctx().log);
    currentLevel = checked.Int("zone", currentLevel, 0, kMaxZone);
    killedThisLevel = checked.Count("zoneKills", killedThisLevel);
    RecordZone();
    SetRequirement();
    // The requirement is not saved, so it is worked out from the level before this test. Level 4
    // with 30 kills meets its 30 and resumes as level 5 with 0 of 35.
    if (killedThisLevel >= required) {
        // Closed during a transition: the zone was won, so play on in the next one.
        ++currentLevel;
        killedThisLevel = 0;
        if (auto* bg = BackgroundManager::Instance(Ctx())) bg->SkipToNextBackground();
        SetRequirement();
    }
    RefreshTexts();
}

// Stores the zero-based level, one less than the zone number on screen.
void ZoneManager::RecordZone() {
    // The best zone of all rounds: a prestige's zone 1 does not take the record back.
    if (auto* stats = StatTracker::Instance(Ctx()))
        stats->SetStat("zones", std::max<double>(stats->GetStat("zones"), currentLevel));
}

// Stopping the routines cuts a transition off before its own clean-up, so its flags, callback and
// announcement are reset here by hand. The zone record is left as it was.
void ZoneManager::ResetToFirstZone() {
    StopAllRoutines();
    transitioning_ = false;
    waitingForLastDeath_ = false;
    registerLastDeath = nullptr;
    if (announcement) announcement->SetActive(false);
    currentLevel = 0;
    killedThisLevel = 0;
    SetRequirement();
    RefreshTexts();
    if (auto* enemies = EnemyManager::Instance(Ctx())) enemies->Init();
}

void ZoneManager::LoadDefault() {
    currentLevel = 0;
    killedThisLevel = 0;
    // The same value SetRequirement gives at level 0.
    required = 10;
    RefreshTexts();
}

}  // namespace lk
