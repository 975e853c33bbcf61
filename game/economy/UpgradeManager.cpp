/*
 * Prices, sells, saves and restores the five spawner upgrades. Each Upgrade record holds its level
 * and row and asks back here for its price and the gold at hand, while PurchaseUpgrade runs the
 * whole sale. A change of gold refreshes the rows and the prompts. Buying raises OnUpgrade,
 * whereas loading, defaults and a prestige set the levels first and then announce them all through
 * OnUpgradeLoaded.
 */
#include "game/economy/UpgradeManager.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "persistence/SaveRange.h"
#include "presentation/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace lk {

UpgradeManager* UpgradeManager::Instance(GameContext& ctx) {
    return ctx.Instance<UpgradeManager>();
}
UpgradeManagerShared& UpgradeManager::Shared(GameContext& ctx) {
    return ctx.Statics<UpgradeManagerShared>();
}

double UpgradeManager::GetPowMult(int currentLevel, float expMultiplier) {
    // A multiplier of 1 or less adds no growth, so it can't make later levels cheaper. At 1.5 the
    // factor for level 2 is 2.25.
    if (expMultiplier > 1) return std::pow(static_cast<double>(expMultiplier), currentLevel);
    return 1;
}

// The level passed in is the number already bought, so the result is the price of the next one.
// Prices grow exponentially with it: with costStart 1 and both multipliers at 1, the first spawn
// speed level costs exp(1.5) * 10000, about 44817.
double UpgradeManager::GetCost(UpgradeType upgrade, int level, int costStart, double costMult,
                               float expMultiplier) {
    const double p = GetPowMult(level, expMultiplier);
    const float l = static_cast<float>(level), s = static_cast<float>(costStart);
    switch (upgrade) {
        case UpgradeType::SpawnLevel:
            // The first spawn level has a flat price that ignores costStart; the curve takes over
            // from level 1, where it gives about 36,400 with costStart 1 and both multipliers at
            // 1.
            if (level < 1) return 2500 * costMult;
            return std::exp(static_cast<double>(level + 1 + costStart)) *
                   ((std::pow(level + 1.0, 1.05)) * 0.5 * 1750) * p * costMult;
        // The exponents below are summed in single precision, as the prices were tuned with them.
        case UpgradeType::SpawnSpeed:
            return std::exp(static_cast<double>(l + 0.5f + s)) * 10000 * p * costMult;
        case UpgradeType::GemChance:
            return std::exp(static_cast<double>(1.25f + static_cast<float>(costStart + level) * 1.05f)) *
                   15000 * p * costMult;
        case UpgradeType::DoubleSpawn:
            return std::exp(static_cast<double>(1.5f + static_cast<float>(costStart + level) * 1.1f)) *
                   20000 * p * costMult;
        case UpgradeType::SpawnHigher:
            return std::exp(static_cast<double>(1.5f + static_cast<float>(costStart + level) * 1.25f)) *
                   25000 * p * costMult;
    }
    // Reached only by a value outside the enum.
    return 1000 * costMult;
}

double UpgradeManager::GetEffectAtLevel(UpgradeType upgrade, int level) {
    switch (upgrade) {
        case UpgradeType::SpawnLevel:
            return level;
        case UpgradeType::SpawnSpeed:
            return static_cast<double>(6.0f - static_cast<float>(level) / 10.0f);
        case UpgradeType::GemChance:
            return level * 0.125;
        case UpgradeType::DoubleSpawn:
            return level * 0.2;
        case UpgradeType::SpawnHigher:
            return level * 0.1;
    }
    return level;
}

double UpgradeManager::PrestigeDiscount(double prestigeMultiplier) {
    // Prices fall with the square root of the multiplier: at 4 they are halved. A multiplier of 1
    // or less, or one that isn't finite, leaves them unchanged.
    return prestigeMultiplier > 1 && std::isfinite(prestigeMultiplier) ? 1 / std::sqrt(prestigeMultiplier)
                                                                       : 1;
}

double UpgradeManager::CostOf(UpgradeType upgrade, int level) {
    const auto& s = Shared(Ctx());
    auto* cc = CurrencyController::Instance(Ctx());
    // Worked out on each call and not stored, so a price follows the current multiplier as soon as
    // it is asked for again.
    const double discount = PrestigeDiscount(cc ? cc->PrestigeMultiplier() : 1);
    return GetCost(upgrade, level, 1, s.upgradeCostMult * discount, s.expMultiplier);
}

double UpgradeManager::Gold() {
    auto* c = CurrencyController::Instance(Ctx());
    return c ? c->GetCurrency(CurrencyType::Gold) : 0;
}

std::array<Upgrade*, UpgradeManager::kTypeCount> UpgradeManager::All() {
    // Save and Load pair this order with kSaveKeys by index, and Awake pairs it with its list of
    // types. Reordering it would mix up the saved levels.
    return {&levelUpgrade, &speedUpgrade, &gemUpgrade, &doubleUpgrade, &higherUpgrade};
}

Upgrade& UpgradeManager::GetUpgrade(UpgradeType upgrade) {
    switch (upgrade) {
        case UpgradeType::SpawnSpeed:
            return speedUpgrade;
        case UpgradeType::GemChance:
            return gemUpgrade;
        case UpgradeType::DoubleSpawn:
            return doubleUpgrade;
        case UpgradeType::SpawnHigher:
            return higherUpgrade;
        default:
            return levelUpgrade;
    }
}

void UpgradeManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(UpgradeManager)), this);
    const UpgradeType types[kTypeCount] = {UpgradeType::SpawnLevel, UpgradeType::SpawnSpeed,
                                           UpgradeType::GemChance, UpgradeType::DoubleSpawn,
                                           UpgradeType::SpawnHigher};
    auto all = All();
    for (int i = 0; i < kTypeCount; ++i) {
        all[i]->upgradeType = types[i];
        // Until this is set, a record gives a price of 0 and can't be bought.
        all[i]->manager = this;
    }
}

void UpgradeManager::OnEnable() {
    subs.Clear();
    subs.Add(CurrencyController::OnCurrencyChange(Ctx()), [this](CurrencyType type, double) {
        // Prices are paid in gold, so changes of other currencies need no refresh.
        if (type != CurrencyType::Gold) return;
        RefreshAll();
        SetPrompts();
    });
}

void UpgradeManager::RefreshAll() {
    for (Upgrade* u : All()) u->Refresh();
}

bool UpgradeManager::PurchaseUpgrade(UpgradeType type) {
    Upgrade& u = GetUpgrade(type);
    // Has to be asked here, because Upgrade::Purchase checks only the gold and would charge for a
    // level that SetLevel then clamps away.
    if (u.IsMaxLevel()) return false;
    double spent = 0;
    int newLevel = 0;
    if (!u.Purchase(spent, newLevel)) return false;
    GameContext& c = Ctx();
    // Listeners run after the level has risen but before the gold is taken.
    Shared(c).OnUpgrade.Raise(u.upgradeType, GetEffect(u.upgradeType), newLevel);
    if (auto* stats = StatTracker::Instance(c)) stats->IncrementStat("upgrades", 1);
    // Uses the price noted by Purchase; asking for it now would give that of the following level.
    // Taking the gold after the level has risen means a refresh set off by the change already
    // shows the new level's price.
    if (auto* cc = CurrencyController::Instance(c)) cc->AddCurrency(-spent, CurrencyType::Gold);
    c.PlaySound("Purchase", 0.75f);
    return true;
}

bool UpgradeManager::CanAffordAnyUpgrade() {
    const double gold = Gold();
    for (Upgrade* u : All())
        if (gold >= u->Price()) return true;
    return false;
}

bool UpgradeManager::AnyAlreadyUpgraded() {
    for (Upgrade* u : All())
        if (u->currentLevel > 0) return true;
    // Prestige sets the levels to 0 but leaves this count alone, so a player who has bought before
    // doesn't get the beginner's hint again.
    auto* stats = StatTracker::Instance(Ctx());
    return stats && stats->GetStat("upgrades") > 0;
}

void UpgradeManager::SetPrompts() {
    const bool afford = CanAffordAnyUpgrade();
    if (notificationObject) notificationObject->SetActive(afford);
    // The notification shows whenever something is affordable, the prompts only until the first
    // purchase.
    const bool hint = afford && !AnyAlreadyUpgraded();
    for (Node* p : upgradePrompts)
        if (p) p->SetActive(hint);
}

void UpgradeManager::AutoUpgrade() {
    // Tries one level of each upgrade in the order of All, so the earlier ones have first call on
    // the gold.
    for (Upgrade* u : All()) PurchaseUpgrade(u->upgradeType);
}

void UpgradeManager::RaiseLoaded() {
    auto& ev = Shared(Ctx()).OnUpgradeLoaded;
    // Upgrades at level 0 are announced too, so listeners drop whatever effect they held before.
    for (Upgrade* u : All()) ev.Raise(u->upgradeType, GetEffect(u->upgradeType), u->currentLevel);
}

void UpgradeManager::Prestige() {
    // All levels are reset before the first event, so a listener that looks at another upgrade
    // doesn't find its old level.
    for (Upgrade* u : All()) u->SetLevel(0);
    RaiseLoaded();
    SetPrompts();
}

void UpgradeManager::OpenScreen() {
    if (upgradeScreen) upgradeScreen->Open();
}

int UpgradeManager::TotalLevels() {
    int n = 0;
    for (Upgrade* u : All()) n += u->currentLevel;
    return n;
}

int UpgradeManager::World() {
    auto* gm = GameManager::Instance(Ctx());
    return gm ? gm->currentWorld : 0;
}

void UpgradeManager::Save(SaveDictionary& saveData) {
    const int world = World();
    auto all = All();
    // The key depends on the current world, so each world keeps its own levels. Load builds its
    // keys the same way.
    for (int i = 0; i < kTypeCount; ++i)
        saveData[GameManager::TagForWorld(kSaveKeys[i], world)] = static_cast<int32_t>(all[i]->currentLevel);
}

void UpgradeManager::ClampMaxLevels() {
    // The spawn level can go as high as the world has monsters.
    if (auto* gm = GameManager::Instance(Ctx())) levelUpgrade.maxLevel = gm->MaxIndex();
    speedUpgrade.maxLevel = std::min(speedUpgrade.maxLevel, kMaxSpawnSpeedLevel);
}

void UpgradeManager::Load(const SaveDataWrapper& loadedData) {
    // Must come before the levels are set, as SetLevel clamps each one to the maximum in force at
    // that moment.
    ClampMaxLevels();
    const int world = World();
    auto all = All();
    for (int i = 0; i < kTypeCount; ++i) {
        const std::string key = GameManager::TagForWorld(kSaveKeys[i], world);
        const int32_t saved = loadedData.LoadData(key, int32_t{0});
        // Said when it is read; SetLevel holds the level to its range, while the row still shows
        // the number that was saved.
        SaveRange::Check(Ctx().log, "\"" + key + "\"", saved, 0, all[i]->maxLevel);
        all[i]->SetLevel(saved);
    }
    RaiseLoaded();
    SetPrompts();
}

void UpgradeManager::LoadDefault() {
    ClampMaxLevels();
    for (Upgrade* u : All()) u->SetLevel(0);
    RaiseLoaded();
    SetPrompts();
}

}  // namespace lk
