#pragma once
#include "engine/core/Event.h"
#include "engine/platform/DateTime.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "game/board/MergeSlot.h"
#include "game/board/UpgradeType.h"
#include "game/board/Monster.h"
#include "persistence/SaveData.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace lk {

enum class GameState { MainGame = 0, Transitioning = 1, Infection = 2 };

struct GameManagerShared {
    Event<GameState> OnGameStateChange;
    Event<int, const Monster&> OnUnlockMonster;
    // A monster leaves the board for good (merged away, cleared); raised before its entry is reused.
    Event<MonsterObject*> OnMonsterRemoved;
    // What the board's view shows, raised once the rules have changed the state.
    Event<float> OnSpawnProgress;                       // the spawn timer's fill, 0..1
    Event<MergeSlot*> OnSpawnDisplay;                   // the next free tile; null hides the ring
    Event<MergeSlot*, int, bool> OnSpawned;             // slot, level, the second of a double spawn
    Event<MergeSlot*, MergeSlot*, int, bool> OnMerged;  // from, to, new level, a new highest level
    Event<MergeSlot*, double> OnGemEarned;              // the merged tile, gems paid
    Event<MergeSlot*, MergeSlot*> OnSwapped;            // a move onto an empty tile, or a swap
    Event<MergeSlot*, bool> OnRevived;                  // slot (null off the board), a knockout ended
    Event<AttackSlot*> OnMonsterHit;
    Event<double> OnGlobalMultChange;
    Event<double> OnIncomeMultRaised;  // by how much
    Event<> OnShowAssign;              // the tutorial asks to point at the first attack slot
    // Figures the board reports to the headless summary.
    int spawns = 0;
    int merges = 0;
    int autoMerges = 0;  // merges the auto-merger made, on the board or owed and made on return
    int revives = 0;     // fallen monsters brought back, however
    int fusions = 0;     // pairs of the last monster fused into one
};

// The one controller of the merge board: the slots and their monsters, the spawn timer, the
// income figures, the game's mode and the saved form of the board.
class GameManager : public Component, public ISaveLoad {
  public:
    // Every this many merges ever, one gem goes into the vault.
    static constexpr int kMergesPerVaultGem = 15;
    // The revive prompt helps until a monster of this level has been made.
    static constexpr int kPromptBelowLevel = 9;
    // A new board starts with this many monsters of the spawn level on the first merge slots.
    static constexpr int kStartingMonsters = 3;
    // Two of the catalogue's last monster fuse into one and pay this many seconds of income.
    static constexpr double kFuseIncomeSeconds = 600;

    static GameManager* Instance(GameContext& ctx);
    static GameManagerShared& Shared(GameContext& ctx);

    std::vector<MergeSlot*> mergeSlots;
    std::vector<AttackSlot*> attackSlots;
    std::vector<World> worlds;
    int currentWorld = 0;
    int highestReached = 0;
    DateTime startTime;
    std::deque<int> toSpawn;
    int afkAutoMerge = 0;
    // Monsters the time away owed the board and those that found an empty tile, summed over the
    // returns since the welcome-back card last told them (it sets both back to 0).
    int returnSpawnsOwed = 0, returnSpawnsPlaced = 0;
    double globalMult = 1, spiritMult = 1, incomeMult = 1, bonusMult = 1;
    float gemMergeChance = 0, doubleSpawnChance = 0, spawnHigherChance = 0;
    int currentStartIndex = 0, spawnLevelBoost = 0;
    float maxSpawnTime = 6, spawnMult = 1, spawnTime = 0, spiritSpawnMult = 1;
    bool spawnPaused = false, allowAttackAssignment = true;
    std::vector<MonsterObject> activeMonsters;

    // Where the monsters' figures live, wired by the scene (the rest of the board's looks are
    // its BoardView's).
    Node* dragHolder = nullptr;
    float monsterScale = 1.0f;  // figures on tiles

    // Derived values.
    int TotalSlots() const { return static_cast<int>(mergeSlots.size() + attackSlots.size()); }
    std::vector<MergeSlot*> AllSlots() const;
    const World& CurrentWorld() const { return worlds.at(currentWorld); }
    int TotalMonsters() const { return worlds.empty() ? 0 : CurrentWorld().Count(); }
    int MaxIndex() const { return TotalMonsters() - 1; }
    int CurrentStartIndex() const;
    int HighestReached() const { return highestReached; }
    float SpawnTime() const { return maxSpawnTime; }
    double GlobalMultiplier() const { return globalMult * spiritMult; }
    double IncomeMult();
    // The lasting multiplier of the player's resets, on every kind of income.
    double PrestigeMult();

    GameState CurrentState() const { return currentState_; }
    void SetCurrentState(GameState s);

    // Board and monsters.
    MonsterObject* GetMonster(int index);
    MonsterAvatar* GetAvatar(int index);
    // The entry of a monster of this board, -1 for any other.
    int EntryOf(const MonsterObject* monster) const;
    // The slot carrying that monster, or null.
    MergeSlot* SlotOf(const MonsterObject* monster) const;
    const Monster& GetWorldMonster(int index) const { return CurrentWorld().GetMonster(index); }
    bool TryInstantiate(int level, int& entry);
    void ClearIndex(int entry);
    bool AddMonsterToSlot(MergeSlot* slot, int level);
    bool TryAddMonster(int level, MergeSlot** slot = nullptr);
    std::vector<int> GetAllEmptyMergeSlots();
    double GetTotalDamagePotential() const;
    MergeSlot* GetActiveSlot() const;

    // Formulas.
    static double GetDamageAtLevel(int level);
    double GetTotalGPS();
    void AddHoursOfIncome(float hours);
    std::string GetHoursOfGoldText(float hours);
    std::string GetSecondsOfGoldText(float seconds);

    // Setters bound to boosts, spirits, bonuses and rewards.
    void Upgrade(UpgradeType type, double effect, int level);
    void SetSpawnMult(float mult) { spawnMult = mult; }
    void SetTempLevelBoost(float boost) { spawnLevelBoost = static_cast<int>(boost); }
    void SetIncomeMult(float mult) { incomeMult = mult; }
    void SetSpiritMult(float percent) { spiritMult = percent / 100.0 + 1; }
    void SetSpiritSpeed(float percent) { spiritSpawnMult = percent / 100.0f + 1; }
    void ActivateX2Boost() { bonusMult = 2; }
    void DeactivateX2Boost() { bonusMult = 1; }
    void SetGlobalMult(double mult);
    void IncrementIncomeMult(double by);
    void SetSpawnPaused(bool paused);
    void AllowAttackAssign(bool allow) { allowAttackAssignment = allow; }
    void ShowAssign();

    // Merging.
    void Merge(MergeSlot* from, MergeSlot* to, bool silent, bool isAuto);
    Routine MergeItems(MergeSlot* from, MergeSlot* to);
    void ResolveMerge();
    static std::vector<int> SortList(std::vector<int>& list);
    static std::vector<int> InverseSortList(std::vector<int>& list);
    // One merge of the highest equal pair; while away from the board it is only owed.
    bool AutoMerge(bool instant);
    // What a fusion of two last monsters pays now.
    double FuseGold();
    // Empty attack tiles take the board's best monsters; how many moved.
    int RefillAttackSlots();

    // Reviving: the player's tap, the automatic reviver, the knockout countdown, a new rule.
    void Revive(MergeSlot* slot);
    void ReviveSlot(MergeSlot* slot);
    void ReviveMonster(MonsterObject* monster);
    void ReviveAllSlots();

    // The fight.
    bool AnyCanBeHit() const;
    void Damage(double amount);
    bool GetHittableSlot(AttackSlot*& out);
    void DamageMonster(int entry, double amount);

    // Away and back.
    void HandleReturnToGame(double seconds, bool freshOpen);
    void ResolveTimeAway();
    void SetSpawningDisplay();

    // Saving.
    static std::string TagForWorld(const std::string& key, int world = 0);
    std::string SaveLevelData() const;
    void LoadLevel(const std::string& data);
    void SetupDefaultLevel();
    // A prestige: the board a new game starts with, at the spawn level the upgrades now give.
    void ResetToNewBoard();
    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    // After every other manager, so that upgrade effects are in place before the board is rebuilt.
    int LoadPhase() const override { return 1; }
    std::string TypeName() const override { return "GameManager"; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

  private:
    void Setup();
    void Spawn();
    bool CanMerge(MergeSlot* from, MergeSlot* to) const;
    bool CanFuse(MergeSlot* from, MergeSlot* to) const;
    void FuseLast(MergeSlot* from, MergeSlot* to, bool silent);
    void MergePair(MergeSlot* from, MergeSlot* to, bool silent, bool isAuto);
    void CountMerge(bool silent);
    void Unlock(int newLevel);
    void RollForGem(MergeSlot* to, bool isAuto);
    void Move(MergeSlot* from, MergeSlot* to);
    void Swap(MergeSlot* from, MergeSlot* to);
    bool SlotDown(MergeSlot* slot);
    Routine CollectGoldAFK();
    Routine SetShowPrompt();
    Routine FirstFrame();
    GameState currentState_ = GameState::MainGame;
    bool setupDone_ = false;
};

}  // namespace lk
