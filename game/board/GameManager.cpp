/*
 * Runs the merge board: it spawns monsters on a timer, merges, moves and swaps them, applies
 * damage and revival, works out income, and saves and loads it all. Monsters live in one table,
 * and a tile refers to its monster by index into that table. Update fills the timer and calls
 * Spawn, which places a monster through TryAddMonster, AddMonsterToSlot and TryInstantiate. Merge
 * is the common entry for hand-made and automatic merges and picks what two tiles do together.
 * Results go out as events and counters in the shared state. Spawns and merges that fall due away
 * from the board are queued until ResolveTimeAway settles them.
 */
#include "game/board/GameManager.h"

#include "engine/core/Format.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameContext.h"
#include "game/board/BoardHooks.h"
#include "game/board/MonsterAvatar.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/infection/InfectionCounter.h"
#include "game/rewards/CurrencyBlast.h"
#include "game/rewards/Vault.h"
#include "presentation/DynamicValueManager.h"
#include "game/tutorial/BasicTutorialManager.h"
#include "presentation/UIManager.h"
#include "persistence/SaveRange.h"
#include "services/analytics/AnalyticsManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <typeindex>

namespace lk {

namespace {
// Without a UI manager there is nothing to cover the board, so it counts as clear.
bool ScreenClear(GameContext& ctx) {
    auto* ui = UIManager::Instance(ctx);
    return !ui || ui->IsScreenClear();
}
// Without a clock this is a default DateTime, so callers need no test of their own.
DateTime Now(GameContext& ctx) {
    return ctx.clock ? ctx.clock->Now() : DateTime{};
}
}  // namespace

GameManager* GameManager::Instance(GameContext& ctx) {
    return ctx.Instance<GameManager>();
}
GameManagerShared& GameManager::Shared(GameContext& ctx) {
    return ctx.Statics<GameManagerShared>();
}

// Attack tiles come first, then merge tiles. The order matters: the saved board is matched to
// tiles by position, and AutoMerge keeps the earlier tile of a pair.
std::vector<MergeSlot*> GameManager::AllSlots() const {
    std::vector<MergeSlot*> all;
    all.reserve(attackSlots.size() + mergeSlots.size());
    for (auto* s : attackSlots) all.push_back(s);
    for (auto* s : mergeSlots) all.push_back(s);
    return all;
}

// The boost cannot lead past the last monster: a start of 3 with a boost of 2 and a MaxIndex of 4
// gives 4.
int GameManager::CurrentStartIndex() const {
    return std::min(currentStartIndex + spawnLevelBoost, MaxIndex());
}

// The factors multiply: a global 2 and a bonus 3, with the rest at 1, give 6.
double GameManager::IncomeMult() {
    return incomeMult * globalMult * bonusMult * spiritMult * BoardHooks::ZoneIncome(Ctx()) * PrestigeMult();
}

// 1 is the neutral factor when there is no currency controller.
double GameManager::PrestigeMult() {
    auto* cc = CurrencyController::Instance(Ctx());
    return cc ? cc->PrestigeMultiplier() : 1.0;
}

// The state is stored before the routine starts, because CollectGoldAFK runs for as long as it
// does not see MainGame. The event goes last, so listeners already read the new state.
void GameManager::SetCurrentState(GameState s) {
    currentState_ = s;
    if (s == GameState::Infection) StartRoutine(CollectGoldAFK());
    Shared(Ctx()).OnGameStateChange.Raise(s);
}

void GameManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(GameManager)), this);
    Setup();
}

// Called from Awake and from TryInstantiate, whichever comes first. The flag keeps a later call
// from wiping monsters already in the table.
void GameManager::Setup() {
    if (setupDone_) return;
    setupDone_ = true;
    // One entry per tile. Nothing below resizes the table, which is what lets pointers from
    // GetMonster stay valid and EntryOf work by address.
    activeMonsters.assign(std::max(0, TotalSlots()), MonsterObject{});
}

// Any tile that changes state may change which one is the first empty, so the spawn display is
// chosen again each time.
void GameManager::OnEnable() {
    subs.Add(MergeSlot::Shared(Ctx()).OnSlotStateChange, [this] { SetSpawningDisplay(); });
}

// Only forgets the avatars; their nodes are not destroyed here.
void GameManager::OnDestroy() {
    for (size_t i = 0; i < activeMonsters.size(); ++i) activeMonsters[i].avatar = nullptr;
}

void GameManager::Start() {
    if (Ctx().device) {
        Ctx().device->KeepScreenAwake(true);
        Ctx().device->SetTargetFrameRate(60);
    }
    StartRoutine(FirstFrame());
}

Routine GameManager::FirstFrame() {
    co_await NextFrame();
    SetSpawningDisplay();
}

// Null only for an index outside the table. A free entry is returned like any other, so callers
// check inUse as well.
MonsterObject* GameManager::GetMonster(int index) {
    if (index < 0 || index >= static_cast<int>(activeMonsters.size())) return nullptr;
    return &activeMonsters[index];
}

MonsterAvatar* GameManager::GetAvatar(int index) {
    MonsterObject* m = GetMonster(index);
    return m && m->inUse ? m->avatar : nullptr;
}

// Takes the first free entry of the table. On failure `entry` is 0, which is also a valid index,
// so callers must go by the result. It fails when the world has no monsters or no entry is free.
bool GameManager::TryInstantiate(int level, int& entry) {
    Setup();
    entry = 0;
    if (worlds.empty() || CurrentWorld().Count() == 0) return false;
    for (size_t i = 0; i < activeMonsters.size(); ++i) {
        if (activeMonsters[i].inUse) continue;
        const Monster& m = GetWorldMonster(level);
        MonsterAvatar* av =
            MonsterAvatar::Create(Ctx(), dragHolder ? dragHolder : &GetNode(), m.avatar, monsterScale);
        // The last argument follows the damage of the level: level 2 has a damage of 14 and gets
        // 140.
        activeMonsters[i] = MonsterObject(level, av, 10 * GetDamageAtLevel(level));
        activeMonsters[i].inUse = true;
        entry = static_cast<int>(i);
        return true;
    }
    return false;
}

// Finds the index by address, so it works only for pointers into the table: null or a pointer to a
// copy gives -1.
int GameManager::EntryOf(const MonsterObject* monster) const {
    if (!monster || activeMonsters.empty()) return -1;
    const MonsterObject* first = activeMonsters.data();
    if (monster < first || monster >= first + activeMonsters.size()) return -1;
    return static_cast<int>(monster - first);
}

// Empty and gift tiles are passed over before their index is compared, since an index left on them
// must not be taken for this monster.
MergeSlot* GameManager::SlotOf(const MonsterObject* monster) const {
    const int entry = EntryOf(monster);
    if (entry < 0) return nullptr;
    for (auto* s : AllSlots())
        if (s->State() != TileState::Empty && s->State() != TileState::Gift && s->AvatarIndex() == entry)
            return s;
    return nullptr;
}

// Frees the table entry only. A tile still holding this index is not changed here, and the entry
// can be given to another monster afterwards.
void GameManager::ClearIndex(int entry) {
    MonsterObject* m = GetMonster(entry);
    if (!m || !m->inUse) return;
    // Whoever still counts on this monster (a knockout countdown, the reviver) lets go first.
    Shared(Ctx()).OnMonsterRemoved.Raise(m);
    // The node goes before the entry is reset, because the reset drops the pointer to it.
    if (m->avatar) m->avatar->GetNode().Destroy();
    *m = MonsterObject{};
}

// Refuses any tile that is not empty. The monster is made before the tile is touched, so a failure
// leaves the tile as it was.
bool GameManager::AddMonsterToSlot(MergeSlot* slot, int level) {
    if (!slot || slot->State() != TileState::Empty) return false;
    int entry = 0;
    if (!TryInstantiate(level, entry)) return false;
    slot->Setup(entry, level, true, true);
    return true;
}

// Tries the merge tiles in order and never an attack tile. On failure `slot` is set to null when
// given.
bool GameManager::TryAddMonster(int level, MergeSlot** slot) {
    for (auto* s : mergeSlots)
        if (AddMonsterToSlot(s, level)) {
            if (slot) *slot = s;
            return true;
        }
    if (slot) *slot = nullptr;
    return false;
}

// The numbers index mergeSlots, not the joined list of AllSlots.
std::vector<int> GameManager::GetAllEmptyMergeSlots() {
    std::vector<int> out;
    for (size_t i = 0; i < mergeSlots.size(); ++i)
        if (mergeSlots[i]->State() == TileState::Empty) out.push_back(static_cast<int>(i));
    Ctx().log.Info("Empty merge slots: " + std::to_string(out.size()));
    return out;
}

// Raw damage without multipliers, over attack and merge tiles alike. A monster at zero health
// still counts while its tile is Active.
double GameManager::GetTotalDamagePotential() const {
    double sum = 0;
    for (auto* s : AllSlots())
        if (s->State() == TileState::Active) sum += GetDamageAtLevel(s->ItemIndex());
    return sum;
}

// Falls back to the first merge tile when none is active, so the result may not be Active. It is
// null only when there are no merge tiles.
MergeSlot* GameManager::GetActiveSlot() const {
    for (auto* s : mergeSlots)
        if (s->State() == TileState::Active) return s;
    return mergeSlots.empty() ? nullptr : mergeSlots.front();
}

// Gives 2, 6, 14, 30 for levels 0 to 3. Each step more than doubles, so a merged monster is
// stronger than the two it was made from: 14 against 6 + 6. A level below 0 counts as 0.
double GameManager::GetDamageAtLevel(int level) {
    double d = 2.0;
    for (int i = 0; i < level; ++i) d = (d + 1) * 2;
    return d;
}

// Only active attack tiles earn. Fighters of level 0 and 1 give 3 * 2 + 3 * 6 = 24 before the
// factors. Reap and Damage are added to each other first, and the sum then multiplies like the
// rest.
double GameManager::GetTotalGPS() {
    double sum = 0;
    for (auto* s : attackSlots)
        if (s->State() == TileState::Active) sum += 3 * GetDamageAtLevel(s->ItemIndex());
    GameContext& c = Ctx();
    sum *= GlobalMultiplier() * (BoardHooks::Reap(c) + BoardHooks::Damage(c)) * BoardHooks::AttackSpeed(c) *
           BoardHooks::ZoneIncome(c) * PrestigeMult();
    // Income never falls below 1, so a board without fighters still earns, and rewards measured in
    // income are never nothing.
    return std::max(1.0, sum);
}

void GameManager::AddHoursOfIncome(float hours) {
    CurrencyBlast::AddGold(Ctx(), GetTotalGPS() * hours * 3600.0);
}

std::string GameManager::GetHoursOfGoldText(float hours) {
    return CurrencyController::FormatToString(GetTotalGPS() * 3600.0 * hours);
}

std::string GameManager::GetSecondsOfGoldText(float seconds) {
    return CurrencyController::FormatToString(GetTotalGPS() * seconds);
}

// The chances arrive as percentages and are kept as fractions: an effect of 25 becomes 0.25.
void GameManager::Upgrade(UpgradeType type, double effect, int level) {
    switch (type) {
        case UpgradeType::SpawnLevel:
            // This kind uses the level and ignores the effect. It must be set before ResolveMerge,
            // which compares the board with it.
            currentStartIndex = level;
            ResolveMerge();
            break;
        case UpgradeType::SpawnSpeed:
            // The effect is the time between spawns, so smaller is faster. Progress already made
            // is kept, and if it exceeds the new time the next Update spawns.
            maxSpawnTime = static_cast<float>(effect);
            break;
        case UpgradeType::GemChance:
            gemMergeChance = static_cast<float>(effect / 100);
            break;
        case UpgradeType::DoubleSpawn:
            doubleSpawnChance = static_cast<float>(effect / 100);
            break;
        case UpgradeType::SpawnHigher:
            spawnHigherChance = static_cast<float>(effect / 100);
            break;
    }
}

void GameManager::SetGlobalMult(double mult) {
    globalMult = mult;
    Shared(Ctx()).OnGlobalMultChange.Raise(mult);
}

void GameManager::IncrementIncomeMult(double by) {
    // At 1 or less the raise replaces the multiplier; above that it adds. From 1, raising by 2
    // gives 2, and by 2 again gives 4. Listeners hear the new total first, then the raise itself.
    SetGlobalMult(globalMult <= 1 ? by : globalMult + by);
    Shared(Ctx()).OnIncomeMultRaised.Raise(by);
}

// Pausing also withdraws the permission for an attack move, so allowAttackAssignment has to be set
// after the pause, not before.
void GameManager::SetSpawnPaused(bool paused) {
    spawnPaused = paused;
    if (paused)
        allowAttackAssignment = false;
    else
        SetSpawningDisplay();
}

void GameManager::ShowAssign() {
    Shared(Ctx()).OnShowAssign.Raise();
}

void GameManager::Update(float dt) {
    if (spawnPaused) return;
    // Once full, the timer stops growing and no more progress is raised, however long a full board
    // keeps the spawn waiting.
    if (spawnTime < maxSpawnTime) {
        spawnTime += dt * spawnMult * spiritSpawnMult;
        Shared(Ctx()).OnSpawnProgress.Raise(std::min(1.0f, spawnTime / maxSpawnTime));
    }
    if (spawnTime >= maxSpawnTime) Spawn();
}

// Away from the board the level is rolled now and queued. On it, the monster is placed at once or
// the call is repeated next frame.
void GameManager::Spawn() {
    GameContext& c = Ctx();
    int level = CurrentStartIndex() + (c.random.Value01() < spawnHigherChance ? 1 : 0);
    // The lucky extra level can pass the last monster, hence the clamp. The inner max keeps the
    // upper bound from falling below 0 in an empty world, which std::clamp does not allow.
    level = std::clamp(level, 0, std::max(0, TotalMonsters() - 1));
    if (currentState_ != GameState::MainGame) {
        toSpawn.push_back(level);
        if (c.random.Value01() < doubleSpawnChance) toSpawn.push_back(level);
    } else {
        MergeSlot* slot = nullptr;
        // A full board holds the timer at full; the spawn retries every frame until a slot frees.
        if (!TryAddMonster(level, &slot)) return;
        // Counted before the event, so a listener reads a total that includes this spawn.
        ++Shared(c).spawns;
        Shared(c).OnSpawned.Raise(slot, level, false);
        // The second monster needs a tile of its own; without one it is lost rather than retried.
        if (c.random.Value01() < doubleSpawnChance && TryAddMonster(level, &slot)) {
            ++Shared(c).spawns;
            Shared(c).OnSpawned.Raise(slot, level, true);
        }
    }
    // Subtracts instead of zeroing, so the overshoot carries over: with a spawn time of 5, a timer
    // at 5.02 restarts at 0.02.
    spawnTime -= maxSpawnTime;
}

// Announces the tile the next spawn will take. It searches as TryAddMonster does, so the two must
// keep the same order. A null tile means there is none to show.
void GameManager::SetSpawningDisplay() {
    auto& shared = Shared(Ctx());
    if (spawnPaused || currentState_ != GameState::MainGame) {
        shared.OnSpawnDisplay.Raise(nullptr);
        return;
    }
    for (auto* s : mergeSlots) {
        if (s->State() != TileState::Empty) continue;
        shared.OnSpawnDisplay.Raise(s);
        DynamicValueManager::Set(Ctx(), "showCooldown", true);
        return;
    }
    shared.OnSpawnDisplay.Raise(nullptr);
    DynamicValueManager::Set(Ctx(), "showCooldown", false);
}

// Handles any drop of one tile on another. The merge tests come first, because an Active target
// would otherwise be treated as a swap.
void GameManager::Merge(MergeSlot* from, MergeSlot* to, bool silent, bool isAuto) {
    if (!from || !to || from == to) return;
    if (CanMerge(from, to)) return MergePair(from, to, silent, isAuto);
    if (CanFuse(from, to)) return FuseLast(from, to, silent);
    // Not a merge: a move onto an empty tile, a swap of two monsters, or nothing.
    switch (to->State()) {
        case TileState::Empty:
            return Move(from, to);
        case TileState::Active:
            return Swap(from, to);
        default:
            break;
    }
}

// Stops below the last level, as there is nothing to merge into beyond it. CanFuse takes over from
// there, so the two never both hold.
bool GameManager::CanMerge(MergeSlot* from, MergeSlot* to) const {
    return from->ItemIndex() == to->ItemIndex() && from->IsMergeable() && to->IsMergeable() &&
           from->ItemIndex() < MaxIndex();
}

// The test of MaxIndex against 0 rules out a world without monsters.
bool GameManager::CanFuse(MergeSlot* from, MergeSlot* to) const {
    return from->ItemIndex() == to->ItemIndex() && from->IsMergeable() && to->IsMergeable() &&
           from->ItemIndex() >= MaxIndex() && MaxIndex() >= 0;
}

double GameManager::FuseGold() {
    return GetTotalGPS() * kFuseIncomeSeconds;
}

void GameManager::FuseLast(MergeSlot* from, MergeSlot* to, bool silent) {
    // Two of the last monster make one, and the one given up is paid for: the board never clogs
    // with monsters that cannot merge.
    const double gold = FuseGold();
    // Emptied only after the gold is worked out: taking a fighter off its attack tile would lower
    // the income the gold is based on.
    from->SetupEmpty(true);
    // The surviving monster keeps its entry and level. After an animated merge its tile was marked
    // as merging and has to become Active again.
    to->SetState(TileState::Active);
    CountMerge(silent);
    ++Shared(Ctx()).fusions;
    CurrencyBlast::AddGold(Ctx(), gold, to->GetNode().WorldPosition());
    Shared(Ctx()).OnMerged.Raise(from, to, to->ItemIndex(), false);
}

int GameManager::RefillAttackSlots() {
    // Fighters merged into one leave tiles bare: the best monsters of the board step up.
    int moved = 0;
    // Each bare tile takes the highest level still on the merge tiles; between equals the earlier
    // tile gives its monster.
    for (AttackSlot* a : attackSlots) {
        if (a->State() != TileState::Empty) continue;
        MergeSlot* best = nullptr;
        for (MergeSlot* s : mergeSlots)
            if (s->State() == TileState::Active && !s->IsDragging() && s->IsMergeable() &&
                (!best || s->ItemIndex() > best->ItemIndex()))
                best = s;
        // With no candidate for this tile there is none for the later ones either.
        if (!best) break;
        Move(best, a);
        // Move can refuse while the board is paused, so the tile's state decides whether this
        // counts.
        moved += a->State() == TileState::Active;
    }
    return moved;
}

// Makes one monster of the next level on `to` and leaves `from` empty. `silent` keeps the merge
// out of the infection count, and `isAuto` makes a gem rarer.
void GameManager::MergePair(MergeSlot* from, MergeSlot* to, bool silent, bool isAuto) {
    const int newLevel = from->ItemIndex() + 1;
    // Must come before TryInstantiate: on a full board this frees the entry the new monster needs.
    from->SetupEmpty(true);
    int entry = 0;
    if (TryInstantiate(newLevel, entry)) {
        to->Setup(entry, newLevel, true, false);
    } else {
        // Every entry is taken (never on a sane board, since from just freed one): keep the slot honest.
        to->SetupEmpty(true);
    }
    CountMerge(silent);
    // A first-time merge never pays a gem.
    const bool unlocked = newLevel > highestReached;
    // `unlocked` is worked out beforehand because Unlock raises highestReached, after which the
    // comparison would no longer hold.
    if (unlocked)
        Unlock(newLevel);
    else
        RollForGem(to, isAuto);
    // By now `from` is empty, so listeners should take the level from the event and not from that
    // tile.
    Shared(Ctx()).OnMerged.Raise(from, to, newLevel, unlocked);
}

// Runs for pair merges and fusions alike. MergeItems and AutoMerge watch the shared counter to
// learn whether a merge took place, so each merge must pass through here.
void GameManager::CountMerge(bool silent) {
    GameContext& c = Ctx();
    ++Shared(c).merges;
    double merges = 0;
    if (auto* stats = StatTracker::Instance(c)) {
        stats->IncrementStat("merges", 1);
        merges = stats->GetStat("merges");
    } else {
        merges = Shared(c).merges;
    }
    if (!silent) InfectionCounter::CountMerge(c);
    // Tested after the increment, since a count of 0 would also divide evenly. The cast is there
    // because % needs a whole number.
    if (static_cast<long long>(merges) % kMergesPerVaultGem == 0) Vault::AddGem(c, 1);
    BasicTutorialManager::CompleteStage(c, 0);
}

void GameManager::Unlock(int newLevel) {
    GameContext& c = Ctx();
    // Set before the event, so listeners already see the new record.
    highestReached = newLevel;
    Shared(c).OnUnlockMonster.Raise(newLevel, GetWorldMonster(newLevel));
    AnalyticsManager::NewEvent(c, Format("Monsters:Unlock_{0}", newLevel));
}

void GameManager::RollForGem(MergeSlot* to, bool isAuto) {
    GameContext& c = Ctx();
    // With a chance of 0.2, a merge by hand pays one time in five and an automatic one 0.2 * 0.2 =
    // 0.04, one in twenty-five.
    bool gem = c.random.Value01() < gemMergeChance;
    // An automatic merge needs a second lucky roll.
    if (isAuto) gem = gem && c.random.Value01() < gemMergeChance;
    if (!gem) return;
    Shared(c).OnGemEarned.Raise(to, 1);
    // On a clear board the gem flies from the tile to its counter; under a card it is simply added.
    if (ScreenClear(c))
        CurrencyBlast::AddGems(c, 1, to->GetNode().WorldPosition(), true);
    else if (auto* cc = CurrencyController::Instance(c))
        cc->AddCurrency(1, CurrencyType::Diamonds);
}

void GameManager::Move(MergeSlot* from, MergeSlot* to) {
    // While the tutorial holds the board, only the move it asks for is allowed.
    if (spawnPaused && !(allowAttackAssignment && to->IsAttackSlot())) return;
    // Comes after the refusal above, so a blocked move does not complete the stage.
    BasicTutorialManager::CompleteStage(Ctx(), 2);
    // `to` takes over the entry before `from` lets go of its indices. The false on both calls
    // marks a monster that lives on; clearing it here would remove the one just handed over.
    to->Setup(from->AvatarIndex(), from->ItemIndex(), false, false);
    from->SetupEmpty(false);
    Shared(Ctx()).OnSwapped.Raise(from, to);
}

// Needs an active monster on `from` and is refused for the whole of a pause, even when an attack
// move is allowed.
void GameManager::Swap(MergeSlot* from, MergeSlot* to) {
    if (from->State() != TileState::Active || spawnPaused) return;
    MonsterAvatar* toAv = to->CurrentAvatar();
    // With knockouts on, a dead monster keeps its tile and cannot be displaced.
    if (toAv && toAv->IsDead() && BoardHooks::KnockoutsEnabled(Ctx())) return;
    // All four values are read first, because the first Setup overwrites those of `to`.
    int fe = from->AvatarIndex(), fl = from->ItemIndex();
    int te = to->AvatarIndex(), tl = to->ItemIndex();
    to->Setup(fe, fl, false, false);
    from->Setup(te, tl, false, false);
    Shared(Ctx()).OnSwapped.Raise(from, to);
}

// Slides `from` onto `to` over about a quarter of a second, as t grows by 4 per second, and then
// merges them. Both tiles are marked as merging meanwhile.
Routine GameManager::MergeItems(MergeSlot* from, MergeSlot* to) {
    from->SetMerging(true);
    to->SetMerging(false);
    Vec2 target = to->AnchorWorldPos();
    float t = 0;
    while (t < 1) {
        from->LerpTo(target, t);
        co_await NextFrame();
        t += Ctx().time.deltaTime * 4;
    }
    // Merge returns nothing, so a changed counter is the sign that the pair really merged.
    int before = Shared(Ctx()).merges;
    Merge(from, to, false, true);
    if (Shared(Ctx()).merges != before) ++Shared(Ctx()).autoMerges;
    if (Shared(Ctx()).merges == before) {
        // No merge happened, so both tiles must leave the merging state or they would stay out of
        // play.
        from->SetState(TileState::Active);
        to->SetState(TileState::Active);
        from->Assign();
    }
}

// Sorts from highest to lowest and empties the list it is given: 2, 5, 3 returns 5, 3, 2. Equal
// values are all kept.
std::vector<int> GameManager::SortList(std::vector<int>& list) {
    std::vector<int> out;
    while (!list.empty()) {
        auto it = std::max_element(list.begin(), list.end());  // the first maximum
        out.push_back(*it);
        list.erase(it);
    }
    return out;
}

// The same from lowest to highest; it also empties its argument.
std::vector<int> GameManager::InverseSortList(std::vector<int>& list) {
    std::vector<int> out;
    while (!list.empty()) {
        auto it = std::min_element(list.begin(), list.end());  // the first minimum
        out.push_back(*it);
        list.erase(it);
    }
    return out;
}

// Lifts the board after the start level has risen. With the start raised from 2 to 3 and three
// monsters of level 2, one pair merges into a 3 and the odd one is replaced by a new 3. The spawn
// boost is not counted here.
void GameManager::ResolveMerge() {
    auto all = AllSlots();
    std::map<int, std::vector<int>> groups;  // level -> stack of slot indices
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->State() == TileState::Active && all[i]->ItemIndex() < currentStartIndex)
            groups[all[i]->ItemIndex()].push_back(static_cast<int>(i));
    for (auto& [level, stack] : groups) {
        while (stack.size() >= 2) {
            // Pairs are taken from the end of the board: for tiles 0, 4 and 7, tile 4 merges into
            // 7 and tile 0 is left over.
            int toIdx = stack.back();
            stack.pop_back();
            int fromIdx = stack.back();
            stack.pop_back();
            Merge(all[fromIdx], all[toIdx], false, true);
        }
        if (stack.size() == 1) {
            MergeSlot* left = all[stack.back()];
            // Emptied first because AddMonsterToSlot accepts only an empty tile.
            left->SetupEmpty(true);
            AddMonsterToSlot(left, currentStartIndex);
        }
    }
}

// Makes at most one merge per call. True means a merge was made, started or noted as owed; false
// means no pair was found.
bool GameManager::AutoMerge(bool instant) {
    if (!instant && currentState_ != GameState::MainGame) {
        ++afkAutoMerge;  // owed: made on the way back to the board
        return true;
    }
    const bool withAttack = BoardHooks::Of(Ctx()).autoMergeAttackSlots;
    // Done before the tiles are read, since it moves monsters between them.
    if (withAttack) RefillAttackSlots();
    auto all = AllSlots();
    std::map<int, std::vector<int>> byLevel;  // level -> slot indices in board order
    std::vector<int> levels;
    for (size_t i = 0; i < all.size(); ++i) {
        MergeSlot* s = all[i];
        if (s->State() != TileState::Active || s->IsDragging() || s->ItemIndex() > MaxIndex()) continue;
        if (!withAttack && s->IsAttackSlot()) continue;
        if (!s->IsMergeable()) continue;  // a knocked-out monster sleeps through it
        auto& list = byLevel[s->ItemIndex()];
        // The level is noted only when its list is still empty, so each appears once in `levels`.
        if (list.empty()) levels.push_back(s->ItemIndex());
        list.push_back(static_cast<int>(i));
    }
    std::vector<int> order = SortList(levels);
    // Merges that make something new come first; a fusion of the last monster only when none is left.
    if (!order.empty() && order.front() >= MaxIndex())
        std::rotate(order.begin(), order.begin() + 1, order.end());
    // With a MaxIndex of 9 and levels 9, 5 and 3 on the board, the order is 5, 3, 9. Moving one
    // element is enough, as levels are unique here and higher ones were filtered out.
    for (int level : order) {
        const auto& list = byLevel[level];
        if (list.size() < 2) continue;
        // The earlier tile receives the merge. Attack tiles lead the list, so a fighter merged
        // with a monster from the merge tiles stays in the fight.
        MergeSlot* to = all[list[0]];
        MergeSlot* from = all[list[1]];
        if (instant) {
            const int before = Shared(Ctx()).merges;
            Merge(from, to, true, true);
            if (Shared(Ctx()).merges != before) ++Shared(Ctx()).autoMerges;
        } else {
            // Returns before the merge is done; MergeItems does the counting when it ends.
            StartRoutine(MergeItems(from, to));
        }
        return true;
    }
    return false;
}

// Down means an active tile whose monster has no health left.
bool GameManager::SlotDown(MergeSlot* slot) {
    if (!slot || slot->State() != TileState::Active) return false;
    MonsterObject* m = GetMonster(slot->AvatarIndex());
    return m && m->inUse && m->currentHealth <= 0;
}

// Asks the monster whether it can revive now, and only if it refuses turns to the hook, which may
// be unset.
void GameManager::Revive(MergeSlot* slot) {
    if (!SlotDown(slot)) return;
    MonsterObject* m = GetMonster(slot->AvatarIndex());
    if (m->TryRevive(Ctx())) {
        ++Shared(Ctx()).revives;
        Shared(Ctx()).OnRevived.Raise(slot, false);
        return;
    }
    // Knocked out: the revive card offers to wake it for gems.
    if (auto& open = BoardHooks::Of(Ctx()).openReviveMenu) open(slot);
}

void GameManager::ReviveSlot(MergeSlot* slot) {
    if (!SlotDown(slot)) return;
    MonsterObject* m = GetMonster(slot->AvatarIndex());
    auto& wake = BoardHooks::Of(Ctx()).reviveKnockedOut;
    // This path leaves before the count and the event below, because ReviveMonster does both
    // itself.
    if (BoardHooks::KnockoutsEnabled(Ctx()) && wake) {
        wake(m);  // the knockout rules wake it, with the particles and the sound of ReviveMonster
        return;
    }
    m->Revive();
    ++Shared(Ctx()).revives;
    Shared(Ctx()).OnRevived.Raise(slot, false);
}

// The table check comes before the pointer is read, so null or a foreign pointer ends here. SlotOf
// may find no tile, so listeners must expect a null one. The true marks a wake from a knockout.
void GameManager::ReviveMonster(MonsterObject* monster) {
    if (EntryOf(monster) < 0 || !monster->inUse) return;
    monster->Revive();
    ++Shared(Ctx()).revives;
    Shared(Ctx()).OnRevived.Raise(SlotOf(monster), true);
}

// Raises the counter for each monster but sends no OnRevived.
void GameManager::ReviveAllSlots() {
    for (auto* s : AllSlots())
        if (SlotDown(s)) {
            GetMonster(s->AvatarIndex())->Revive();
            ++Shared(Ctx()).revives;
        }
}

bool GameManager::AnyCanBeHit() const {
    for (auto* a : attackSlots)
        if (a->Hittable()) return true;
    return false;
}

// Picks evenly among the attack tiles that can be hit. On false `out` is null and no random number
// is drawn.
bool GameManager::GetHittableSlot(AttackSlot*& out) {
    std::vector<AttackSlot*> hittable;
    for (auto* a : attackSlots)
        if (a->Hittable()) hittable.push_back(a);
    out = nullptr;
    if (hittable.empty()) return false;
    out = hittable[Ctx().random.Range(0, static_cast<int>(hittable.size()))];
    return true;
}

namespace {
// A factor on the damage, not an amount taken off: 0.8 lets 80% through. Without the hook damage
// is unchanged.
double Reduction(GameContext& ctx) {
    auto& h = BoardHooks::Of(ctx);
    return h.damageReduction ? h.damageReduction() : 1.0;
}
}  // namespace

void GameManager::Damage(double amount) {
    AttackSlot* slot = nullptr;
    if (!GetHittableSlot(slot)) return;
    // Sent before the damage lands, so listeners see the monster as it was before the hit.
    Shared(Ctx()).OnMonsterHit.Raise(slot);
    if (MonsterObject* m = GetMonster(slot->AvatarIndex())) m->Damage(Ctx(), Reduction(Ctx()) * amount);
}

// Hits one given monster and, unlike Damage, sends no OnMonsterHit.
void GameManager::DamageMonster(int entry, double amount) {
    MonsterObject* m = GetMonster(entry);
    if (!m || !m->inUse || m->Dead()) return;
    m->Damage(Ctx(), Reduction(Ctx()) * amount);
}

void GameManager::HandleReturnToGame(double seconds, bool) {
    if (spawnPaused) return;
    // Whole spawns that fit into the absence: 62 seconds at a spawn time of 5 give 12. The spawn
    // multipliers are not applied.
    int n = static_cast<int>(std::floor(static_cast<float>(seconds) / maxSpawnTime));
    if (currentState_ != GameState::MainGame) {
        // Away from the board a single spawn is queued, however long the absence was.
        toSpawn.push_back(CurrentStartIndex());
        return;
    }
    // Counts what was due, even if the board has no room; returnSpawnsPlaced counts what found a
    // tile.
    returnSpawnsOwed += std::max(0, n);
    for (int i = 0; i < n; ++i) {
        if (!TryAddMonster(CurrentStartIndex())) break;
        ++returnSpawnsPlaced;
    }
}

// Alternates between filling the board and merging, as merges free tiles for further spawns. With
// one empty tile, three queued spawns and one owed merge, the first is placed, the second dropped,
// and after the merge the third goes in. It ends when a round neither places nor merges.
void GameManager::ResolveTimeAway() {
    while (!toSpawn.empty() || afkAutoMerge > 0) {
        bool placed = false;
        while (!toSpawn.empty()) {
            int level = toSpawn.front();
            toSpawn.pop_front();
            if (!TryAddMonster(level)) break;  // that level is dropped
            placed = true;
        }
        // Must be instant: an ordinary call made off the board would add to afkAutoMerge instead
        // of working it off.
        if (afkAutoMerge > 0 && AutoMerge(true)) {
            --afkAutoMerge;
            while (afkAutoMerge > 0 && AutoMerge(true)) --afkAutoMerge;
            continue;
        }
        if (!placed) break;
    }
    // Whatever could not be settled is given up and does not wait for the next return.
    afkAutoMerge = 0;
    toSpawn.clear();
}

Routine GameManager::CollectGoldAFK() {
    // Measured once on leaving, so changes to the fighters meanwhile do not alter the pay. The
    // first payment comes without a wait.
    double gps = GetTotalGPS();
    while (currentState_ != GameState::MainGame) {
        if (auto* cc = CurrencyController::Instance(Ctx())) cc->AddCurrency(gps, CurrencyType::Gold);
        co_await WaitSeconds(1);
    }
}

// Looks at the tiles twice a second until the player reaches kPromptBelowLevel. The prompt marks
// monsters that are down, and only while knockouts are off.
Routine GameManager::SetShowPrompt() {
    while (highestReached < kPromptBelowLevel) {
        bool knockouts = BoardHooks::KnockoutsEnabled(Ctx());
        for (auto* s : AllSlots()) {
            MonsterObject* m = GetMonster(s->AvatarIndex());
            bool show =
                s->State() == TileState::Active && m && m->inUse && m->currentHealth <= 0 && !knockouts;
            s->SetPrompt(show);
        }
        co_await WaitSeconds(0.5);
    }
    // Clears prompts left by the last round, since nothing updates them after this.
    for (auto* s : AllSlots()) s->SetPrompt(false);
}

// World 2 and "levelData" give "w2_levelData". Saves are looked up by this form, so changing it
// would lose them.
std::string GameManager::TagForWorld(const std::string& key, int world) {
    return Format("w{0}_{1}", world, key);
}

// One number per tile in the order of AllSlots, separated by commas, such as "3,-1,0".
std::string GameManager::SaveLevelData() const {
    std::string out;
    auto all = AllSlots();
    for (size_t i = 0; i < all.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(all[i]->SaveSlot());
    }
    return out;
}

// Entries are matched to tiles by position. Tiles with a level are filled through
// AddMonsterToSlot, so they are expected to be empty beforehand. No saved text at all means the
// starting board.
void GameManager::LoadLevel(const std::string& data) {
    if (data.empty()) {
        SetupDefaultLevel();
        return;
    }
    std::vector<std::string> parts;
    // Empty parts are kept, so "3,,1" has three entries and the last still belongs to the third
    // tile.
    for (size_t start = 0;;) {
        size_t comma = data.find(',', start);
        parts.push_back(data.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    auto all = AllSlots();
    Log& log = Ctx().log;
    const std::string key = TagForWorld("levelData", currentWorld);
    if (parts.size() != all.size())
        log.Warning(Format("Saved \"{0}\" has {1} entries for {2} tiles; the rest are ignored or empty", key,
                           parts.size(), all.size()));
    for (size_t i = 0; i < all.size(); ++i) {
        if (i >= parts.size()) {
            all[i]->SetupEmpty(true);
            continue;
        }
        const std::string& part = parts[i];
        int value = -1;
        auto res = std::from_chars(part.data(), part.data() + part.size(), value);
        // The whole part must be a number that fits an int: "3x", " 3" and an empty part all fail.
        const bool ok = res.ec == std::errc() && res.ptr == part.data() + part.size() && !part.empty();
        if (!ok)
            log.Warning(
                Format("Saved \"{0}\" entry {1} is \"{2}\", not a level; the tile is empty", key, i, part));
        if (!ok || value < 0) {
            // -1 is how an empty tile is written; anything lower empties it too, with a word.
            if (ok && value != -1) SaveRange::Check(log, Format("\"{0}\" entry {1}", key, i), value, -1, -1);
            all[i]->SetupEmpty(true);
            continue;
        }
        // A level past the catalogue is its highest monster.
        value = SaveRange::Check(log, Format("\"{0}\" entry {1}", key, i), value, 0, std::max(0, MaxIndex()));
        AddMonsterToSlot(all[i], value);
    }
}

// Each tile is emptied before it is filled, so this works on a board in use as well. The first
// kStartingMonsters merge tiles get a monster of the start level, without the boost.
void GameManager::SetupDefaultLevel() {
    for (auto* s : attackSlots) s->SetupEmpty(true);
    for (size_t i = 0; i < mergeSlots.size(); ++i) {
        mergeSlots[i]->SetupEmpty(true);
        if (static_cast<int>(i) < kStartingMonsters) AddMonsterToSlot(mergeSlots[i], currentStartIndex);
    }
}

// Replaces the tiles and the timer but leaves highestReached and the multipliers alone.
void GameManager::ResetToNewBoard() {
    // Spawns and merges owed to the old board are not carried into the new one.
    toSpawn.clear();
    afkAutoMerge = 0;
    spawnTime = 0;
    SetupDefaultLevel();
    SetSpawningDisplay();
}

// The board and the highest level are saved per world, the multiplier and start time once for all
// worlds. Queued spawns and merges are not saved.
void GameManager::Save(SaveDictionary& saveData) {
    saveData[TagForWorld("levelData", currentWorld)] = SaveLevelData();
    saveData[TagForWorld("highestReached", currentWorld)] = static_cast<int32_t>(highestReached);
    saveData["globalMult"] = globalMult;
    saveData["startTime"] = SaveDateTime(startTime);
}

void GameManager::Load(const SaveDataWrapper& data) {
    const SaveRange checked(data, Ctx().log);
    LoadLevel(data.LoadData(TagForWorld("levelData", currentWorld), std::string()));
    // A saved level outside the catalogue is brought into range, with 0 as the lowest even in an
    // empty world.
    highestReached = checked.Int(TagForWorld("highestReached", currentWorld), 0, 0, std::max(0, MaxIndex()));
    // Never below no multiplier at all: rewards only ever raise it.
    SetGlobalMult(checked.Number("globalMult", 1.0, 1.0, SaveRange::kMostAmount));
    DateTime now = Now(Ctx());
    if (data.HasTag("startTime")) {
        startTime = GetDateTime(data.LoadData("startTime", std::string()), now, &Ctx().log);
    } else {
        // Without a saved start it is taken as 24 hours before the saved end. If that is missing
        // too, the fallback of now plus 24 hours leads back to now.
        DateTime starterEnd =
            GetDateTime(data.LoadData("starterEnd", std::string()), now.AddHours(24), &Ctx().log);
        startTime = starterEnd.AddHours(-24);
    }
    if (!spawnPaused)
        if (auto& init = BoardHooks::Of(Ctx()).enemyInit) init();
    // Decided after highestReached is loaded; a player past that level needs no routine.
    if (highestReached < kPromptBelowLevel) StartRoutine(SetShowPrompt());
}

// The counterpart of Load for a game without a save, ending in the same steps. The prompt needs no
// test here, as highestReached is 0 and the routine checks it itself.
void GameManager::LoadDefault() {
    SetupDefaultLevel();
    highestReached = 0;
    SetGlobalMult(1);
    startTime = Now(Ctx());
    if (!spawnPaused)
        if (auto& init = BoardHooks::Of(Ctx()).enemyInit) init();
    StartRoutine(SetShowPrompt());
}

}  // namespace lk
