#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/economy/CurrencyType.h"
#include "persistence/SaveData.h"

#include <array>
#include <functional>
#include <string>

namespace lk {

class GameContext;
class Text;

// How big numbers are written: the game's letters (1.5aa), scientific (1.5e36) or engineering
// (exponents in steps of three: 15e35 reads 1.5e36). The numbers are the saved preference.
enum class NumberNotation { Letters = 0, Scientific = 1, Engineering = 2 };

// How numbers read for this player: the decimal separator of their language (the app sets it
// once at start-up from the device) and the notation they chose (the player's settings keep it
// current). Tests swap it with a scope.
struct NumberCulture {
    char decimalSeparator = '.';
    NumberNotation notation = NumberNotation::Letters;
    static NumberCulture& Current();
};

// Sets the current culture for as long as it lives, then puts the old one back.
class NumberCultureScope {
  public:
    explicit NumberCultureScope(NumberCulture c) : saved_(NumberCulture::Current()) {
        NumberCulture::Current() = c;
    }
    ~NumberCultureScope() { NumberCulture::Current() = saved_; }
    NumberCultureScope(const NumberCultureScope&) = delete;
    NumberCultureScope& operator=(const NumberCultureScope&) = delete;

  private:
    NumberCulture saved_;
};

// A descriptive text that may take one argument: a callback's string or a fixed fallback.
struct CustomFormat {
    bool format = false;
    bool formatWithCallback = false;
    std::function<std::string()> formatGetter;
    std::string fallbackFormat;
    std::string Format(const std::string& text) const;
};

struct Description {
    std::string body;
    std::string longDescription;
    CustomFormat format;
    const std::string& GetBody() const { return body; }
    std::string GetDescription() const { return format.Format(body); }
    std::string GetLongDesc() const { return format.Format(longDescription); }
};

struct CurrencyControllerShared {
    Event<CurrencyType, double> OnCurrencyChange;
};

// The player's gold, gems and prestige points, and the game's big-number notation. Every gain
// and spend goes through AddCurrency, which keeps the gold totals and the two gold statistics.
class CurrencyController : public Component, public ISaveLoad {
  public:
    static constexpr int kSuffixCount = 83;
    static const std::array<std::string, kSuffixCount>& Suffix();

    double totalGold = 100;
    double totalGoldEver = 100;
    double totalGoldThisRound = 100;
    double totalDiamonds = 10;
    double prestigeCurrency = 0;
    double prestigeMult = 1;
    int timesReset = 0;
    bool wasLoaded = false;
    Text* currencyIndicator = nullptr;
    Text* diamondIndicator = nullptr;
    // How far a counter grows on its pop when its amount changes.
    float popAmount = 0.12f;

    static CurrencyController* Instance(GameContext& ctx);
    static Event<CurrencyType, double>& OnCurrencyChange(GameContext& ctx);

    double CurrentGold() const { return totalGold; }
    double TotalGoldEver() const { return totalGoldEver; }
    double CurrentDiamonds() const { return totalDiamonds; }
    double CurrentPrestige() const { return prestigeCurrency; }
    double PrestigeMultiplier() const { return prestigeMult < 1 ? 1 : prestigeMult; }
    // What the points add to the monsters' hits: 1 + points / 10 up to 10 points, then
    // 2 * sqrt(points / 10), which meets it at 10 points with the same slope and keeps growing
    // without ever running away from the hunters' health the way a straight line would.
    static double PrestigeDamageMultiplier(double points);
    double PrestigeDamageMultiplier() const { return PrestigeDamageMultiplier(prestigeCurrency); }

    // A negative amount spends; callers compare GetCurrency with the price first.
    void AddCurrency(double amount, CurrencyType type);
    // Credits a reward that is flying to its counter: the balance has it at once, the counter
    // rolls up to it as the pieces land (ReceiveBlast). False when the balance refused it.
    bool AddCurrencyInFlight(double amount, CurrencyType type);
    void AddGoldWithEffect(double amount);
    void AddGold(float amount) { AddCurrency(amount, CurrencyType::Gold); }
    void AddGems(int amount) { AddCurrency(amount, CurrencyType::Diamonds); }
    void EnsureGold(double gold);
    void EnsureAtLeast(int gold) { EnsureGold(gold); }
    double GetCurrency(CurrencyType type) const;
    // What the counter shows: the balance less what is still flying to it.
    double DisplayedCurrency(CurrencyType type) const;
    // Pieces of a reward have landed on their counter: it ticks up with the coin sound.
    void ReceiveBlast(double amount, CurrencyType currency);

    // Every amount the game shows, in the player's notation (NumberCulture::Current()).
    // Letter notation: 999, 1.00k, 12.3k, 123k ... 1000BZ, then 2.50e+250; scientific: 999,
    // 1e3, 1.23e4, 1.5e36; engineering: 999, 1e3, 12.3e3, 123e3, 1.5e36. Below 1000 (and below
    // zero) every notation shows the whole number.
    static std::string FormatToString(double value);
    static std::string FormatToString(double value, const NumberCulture& culture);
    static std::string CurrencyToString(double value);
    static std::string CurrencyToString(double value, const NumberCulture& culture);

    double GetPrestigeToAdd() const { return GetPrestigeToAdd(totalGoldThisRound); }
    static double GetPrestigeToAdd(double fromGold);
    void AddPrestige(double x);
    void SpendPrestige(double x);
    void RecalculatePrestigeMultiplier();
    void ResetCurrency();
    void ResetMoney();
    void SetupAfterReset() { ResetMoney(); }

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;

    // Shows the balances on the counters; pop makes the changed one bounce.
    void RefreshCounters(bool popGold = false, bool popGems = false);
    std::string TypeName() const override { return "CurrencyController"; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    bool Credit(double amount, CurrencyType type);
    void Pop(Text* counter, uint64_t& tween);
    EventToken blastToken_;
    uint64_t goldPop_ = 0, gemPop_ = 0;
};

}  // namespace lk
