#include "game/economy/CurrencyController.h"

#include "engine/anim/Tween.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/StatTracker.h"
#include "game/rewards/CurrencyBlast.h"
#include "persistence/SaveRange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeindex>
#include <vector>

namespace lk {

NumberCulture& NumberCulture::Current() {
    static NumberCulture culture;
    return culture;
}

std::string CustomFormat::Format(const std::string& text) const {
    if (!format) return text;
    if (formatWithCallback) return lk::Format(text, formatGetter ? formatGetter() : std::string());
    return lk::Format(text, fallbackFormat);
}

namespace {

// A non-negative decimal: 0.d1 d2 d3 ... times 10^point, no leading or trailing zeros in
// digits (empty digits is zero). Kept as text so rounding follows decimal rules, not binary.
struct Decimal {
    std::string digits;
    int point = 0;

    // The exact expansion of a finite double's magnitude; every double has a finite one, and
    // 1100 places after the point reach the smallest subnormal.
    static Decimal Exact(double v) {
        static thread_local std::vector<char> buf(1500);
        // A double m * 2^e (m of 53 bits) ends at most 53 - e places after the point: asking for
        // those alone gives the same digits without a thousand zeros to make and trim.
        int e = 0;
        std::frexp(v, &e);
        const int places = std::clamp(53 - e, 0, 1100);
        std::snprintf(buf.data(), buf.size(), "%.*f", places, std::fabs(v));
        Decimal d;
        const char* s = buf.data();
        int intDigits = 0;
        bool seenPoint = false;
        for (; *s; ++s) {
            if (*s == '.') {
                seenPoint = true;
                continue;
            }
            if (!seenPoint) ++intDigits;
            d.digits.push_back(*s);
        }
        d.point = intDigits;
        d.Trim();
        return d;
    }

    void Trim() {
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0') ++lead;
        digits.erase(0, lead);
        point -= static_cast<int>(lead);
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (digits.empty()) point = 0;
    }

    // Keeps the first `keep` digits. halfEven settles an exact tie towards the even digit (how
    // the value is first cut to its significant digits); otherwise a 5 rounds away from zero
    // (how a pattern rounds its places).
    void RoundAt(int keep, bool halfEven) {
        if (keep >= static_cast<int>(digits.size())) return;
        if (keep < 0) {
            digits.clear();
            point = 0;
            return;
        }
        char next = digits[keep];
        bool up;
        if (halfEven) {
            bool rest = false;
            for (size_t i = keep + 1; i < digits.size(); ++i) rest = rest || digits[i] != '0';
            bool odd = keep > 0 && ((digits[keep - 1] - '0') % 2 == 1);
            up = next > '5' || (next == '5' && (rest || odd));
        } else {
            up = next >= '5';
        }
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0)
                ++digits[i];
            else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
        Trim();
    }

    // Whole part, at least "0".
    std::string Whole() const {
        if (point <= 0) return "0";
        std::string s = digits.substr(0, std::min<size_t>(point, digits.size()));
        s.append(point - s.size(), '0');
        return s;
    }
    // Places after the point, as many as there are (at most `places` after RoundPlaces).
    std::string Fraction() const {
        if (static_cast<int>(digits.size()) <= point) return {};
        std::string s;
        if (point < 0) s.append(-point, '0');
        s += digits.substr(std::max(point, 0));
        return s;
    }
};

// The value read at 15 significant digits, then rounded to a number of places: the way the
// game's patterns "0" and "0.###" have always shown numbers.
std::string FixedPattern(double value, int places) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    Decimal d = Decimal::Exact(value);
    d.RoundAt(15, true);
    d.RoundAt(d.point + places, false);
    std::string out;
    // A value that rounds to nothing shows as 0, never as -0.
    if (value < 0 && !d.digits.empty()) out.push_back('-');
    out += d.Whole();
    std::string frac = d.Fraction();
    if (!frac.empty()) out += "." + frac;
    return out;
}

// Standard exponential form with two decimals: 2.50e+250, at least three exponent digits.
std::string Exponential(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    Decimal d = Decimal::Exact(value);
    d.RoundAt(3, true);
    std::string mant = d.digits;
    mant.resize(3, '0');
    int exp = d.digits.empty() ? 0 : d.point - 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "e%c%03d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    std::string out = value < 0 ? "-" : "";
    out += mant.substr(0, 1) + "." + mant.substr(1) + buf;
    return out;
}

// Three significant digits times a power of ten, with no trailing zeros: 1.23e4, 1.5e36, 1e3;
// in steps of three when `engineering` (12.3e3). Only for finite values of 1000 or more.
std::string PowerOfTen(double value, bool engineering, char separator) {
    Decimal d = Decimal::Exact(value);
    d.RoundAt(15, true);
    d.RoundAt(3, false);
    const int exp = d.point - 1;
    const int shown = engineering ? exp - exp % 3 : exp;  // exp is at least 3 here
    const int whole = exp - shown + 1;
    std::string digits = d.digits;
    if (static_cast<int>(digits.size()) < whole) digits.append(whole - digits.size(), '0');
    std::string out = digits.substr(0, whole);
    if (static_cast<int>(digits.size()) > whole) out += separator + digits.substr(whole);
    return out + "e" + std::to_string(shown);
}

std::array<std::string, CurrencyController::kSuffixCount> BuildSuffixes() {
    // Built from one text rather than assigned one by one: g++ 12 at -O3 warns (wrongly) about
    // the small-string copies of the other form.
    static const char* const kFirst[] = {"", "k", "m", "b", "t"};
    static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::array<std::string, CurrencyController::kSuffixCount> s;
    size_t n = 0;
    for (const char* f : kFirst) s[n++] = std::string(f);
    for (const char* lead : {"", "A", "B"})
        for (char c : kLetters) s[n++] = std::string(lead).append(1, c);
    return s;
}

}  // namespace

const std::array<std::string, CurrencyController::kSuffixCount>& CurrencyController::Suffix() {
    static const auto table = BuildSuffixes();
    return table;
}

std::string CurrencyController::FormatToString(double value) {
    return FormatToString(value, NumberCulture::Current());
}

std::string CurrencyController::FormatToString(double value, const NumberCulture& culture) {
    return CurrencyToString(value, culture);
}

std::string CurrencyController::CurrencyToString(double value) {
    return CurrencyToString(value, NumberCulture::Current());
}

std::string CurrencyController::CurrencyToString(double value, const NumberCulture& culture) {
    if (culture.notation != NumberNotation::Letters && value >= 1000 && std::isfinite(value))
        return PowerOfTen(value, culture.notation == NumberNotation::Engineering, culture.decimalSeparator);
    int n = 0;
    const double input = value;
    while (value >= 1000) {
        value /= 1000;
        ++n;
        if (n == kSuffixCount) return Exponential(input);
    }
    std::string text = FixedPattern(value, n == 0 ? 0 : 3);
    if (text.find('.') != std::string::npos) {
        if (text.size() > 4) text.resize(4);
        if (text.back() == '.') text.pop_back();
        if (culture.decimalSeparator != '.')
            for (char& c : text)
                if (c == '.') c = culture.decimalSeparator;
    }
    return text + Suffix()[n];
}

CurrencyController* CurrencyController::Instance(GameContext& ctx) {
    return ctx.Instance<CurrencyController>();
}

Event<CurrencyType, double>& CurrencyController::OnCurrencyChange(GameContext& ctx) {
    return ctx.Statics<CurrencyControllerShared>().OnCurrencyChange;
}

void CurrencyController::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(CurrencyController)), this);
    prestigeMult = 1;
}

void CurrencyController::OnEnable() {
    // Once only: being enabled again must not credit every landing twice.
    if (blastToken_) return;
    blastToken_ = CurrencyBlast::OnReceiveCurrency(Ctx()).Subscribe(
        [this](double amount, CurrencyType type) { ReceiveBlast(amount, type); });
}

void CurrencyController::OnDestroy() {
    if (blastToken_) CurrencyBlast::OnReceiveCurrency(Ctx()).Unsubscribe(blastToken_);
    Ctx().ForgetInstance(this);
}

void CurrencyController::AddCurrency(double amount, CurrencyType type) {
    if (Credit(amount, type)) RefreshCounters(type == CurrencyType::Gold, type == CurrencyType::Diamonds);
}

bool CurrencyController::AddCurrencyInFlight(double amount, CurrencyType type) {
    // The counter is left alone: what it shows only moves as the pieces land.
    return Credit(amount, type);
}

bool CurrencyController::Credit(double amount, CurrencyType type) {
    if (amount == 0) return false;
    double value = 0;
    switch (type) {
        case CurrencyType::Diamonds: {
            double next = totalDiamonds + amount;
            if (!std::isfinite(next)) return false;
            totalDiamonds = next;
            value = totalDiamonds;
            break;
        }
        case CurrencyType::Gold: {
            double next = totalGold + amount;
            if (!std::isfinite(next)) return false;
            totalGold = next;
            if (amount >= 0) {
                // The totals only ever grow; one that would run past the largest number stays put.
                if (std::isfinite(totalGoldEver + amount)) totalGoldEver += amount;
                if (std::isfinite(totalGoldThisRound + amount)) totalGoldThisRound += amount;
                if (auto* stats = StatTracker::Instance(Ctx())) stats->SetStat("goldEarned", totalGoldEver);
            } else if (auto* stats = StatTracker::Instance(Ctx())) {
                stats->IncrementStat("goldSpent", -amount);
            }
            value = totalGold;
            break;
        }
        default:
            break;
    }
    OnCurrencyChange(Ctx()).Raise(type, value);
    return true;
}

void CurrencyController::AddGoldWithEffect(double amount) {
    AddCurrency(amount, CurrencyType::Gold);
    // A bigger bounce than an ordinary change: this gain is meant to be noticed.
    if (currencyIndicator && amount > 0) {
        float saved = popAmount;
        popAmount = saved * 2;
        Pop(currencyIndicator, goldPop_);
        popAmount = saved;
    }
}

void CurrencyController::EnsureGold(double gold) {
    if (totalGold < gold) AddCurrency(gold - totalGold, CurrencyType::Gold);
}

double CurrencyController::GetCurrency(CurrencyType type) const {
    switch (type) {
        case CurrencyType::Gold:
            return totalGold;
        case CurrencyType::Diamonds:
            return totalDiamonds;
        default:
            return 0;
    }
}

double CurrencyController::DisplayedCurrency(CurrencyType type) const {
    const double balance = GetCurrency(type);
    auto* blast = CurrencyBlast::Instance(Ctx());
    const double flying = blast ? blast->AmountInFlight(type) : 0;
    // A spend of gold still in the air must not show a debt while the coins come in.
    return flying == 0 ? balance : std::max(0.0, balance - flying);
}

void CurrencyController::ReceiveBlast(double amount, CurrencyType currency) {
    if (amount == 0) return;
    if (currency == CurrencyType::Gold) Ctx().PlaySound("CoinCollect", 0.125f);
    RefreshCounters(currency == CurrencyType::Gold, currency == CurrencyType::Diamonds);
}

double CurrencyController::GetPrestigeToAdd(double fromGold) {
    if (!(fromGold > 0) || !std::isfinite(fromGold)) return 0;
    double x = fromGold / 5000000.0;
    double k = std::floor(std::pow(x, 0.2));
    // pow may land a hair under an exact fifth power (32 -> 1.9999...); count those in.
    if (std::pow(k + 1, 5) <= x) k += 1;
    return k;
}

double CurrencyController::PrestigeDamageMultiplier(double points) {
    if (!(points > 0) || !std::isfinite(points)) return 1;
    return points <= 10 ? 1 + points / 10 : 2 * std::sqrt(points / 10);
}

void CurrencyController::AddPrestige(double x) {
    prestigeCurrency += x;
    prestigeMult = prestigeCurrency / 100 + 1;
}

void CurrencyController::SpendPrestige(double x) {
    prestigeCurrency -= x;
    if (prestigeCurrency < 0) {
        prestigeCurrency = 0;
        prestigeMult = 1;
    } else if (prestigeCurrency > 0) {
        prestigeMult = prestigeCurrency / 100 + 1;
    } else {
        prestigeMult = 1;
    }
}

void CurrencyController::RecalculatePrestigeMultiplier() {
    prestigeMult = prestigeCurrency > 0 ? prestigeCurrency / 100 + 1 : 1;
}

void CurrencyController::ResetCurrency() {
    totalGold = 50;
    totalGoldThisRound = 50;
    if (currencyIndicator) currencyIndicator->text = FormatToString(totalGold);
    RecalculatePrestigeMultiplier();
    ++timesReset;
}

void CurrencyController::ResetMoney() {
    totalGold = 0;
    totalGoldEver = 0;
    totalGoldThisRound = 0;
    if (currencyIndicator) currencyIndicator->text = "0";
    OnCurrencyChange(Ctx()).Raise(CurrencyType::Gold, 0);
}

void CurrencyController::Save(SaveDictionary& saveData) {
    saveData["gold"] = totalGold;
    saveData["totalGold"] = totalGoldEver;
    saveData["prestige"] = prestigeCurrency;
    saveData["totalThisRound"] = totalGoldThisRound;
    saveData["diamonds"] = totalDiamonds;
    saveData["timesReset"] = static_cast<int32_t>(timesReset);
}

void CurrencyController::Load(const SaveDataWrapper& loadedData) {
    // A balance the game cannot show or spend never comes into play: one that is not a number
    // starts from 0 (gold as its old repair left it), a negative one is 0.
    const SaveRange checked(loadedData, Ctx().log);
    const bool hasDiamonds = loadedData.HasTag("diamonds");
    totalGold = checked.Amount("gold", 0.0);
    totalGoldEver = checked.Amount("totalGold", 0.0);
    prestigeCurrency = checked.Amount("prestige", 0.0);
    totalGoldThisRound = checked.Amount("totalThisRound", 0.0);
    totalDiamonds = hasDiamonds ? checked.Amount("diamonds", 0.0) : 10.0;
    timesReset = checked.Count("timesReset", 0);
    wasLoaded = true;
    RefreshCounters();
    RecalculatePrestigeMultiplier();
}

void CurrencyController::LoadDefault() {
    totalGold = 100;
    totalGoldEver = 100;
    totalGoldThisRound = 100;
    totalDiamonds = 10;
    prestigeCurrency = 0;
    timesReset = 0;
    RefreshCounters();
    RecalculatePrestigeMultiplier();
    OnCurrencyChange(Ctx()).Raise(CurrencyType::Gold, totalGold);
    OnCurrencyChange(Ctx()).Raise(CurrencyType::Diamonds, totalDiamonds);
}

void CurrencyController::RefreshCounters(bool popGold, bool popGems) {
    if (currencyIndicator) {
        currencyIndicator->text = FormatToString(DisplayedCurrency(CurrencyType::Gold));
        if (popGold) Pop(currencyIndicator, goldPop_);
    }
    if (diamondIndicator) {
        diamondIndicator->text = CurrencyToString(DisplayedCurrency(CurrencyType::Diamonds));
        if (popGems) Pop(diamondIndicator, gemPop_);
    }
}

void CurrencyController::Pop(Text* counter, uint64_t& tween) {
    TweenSystem& tw = Ctx().Tweens();
    // Finish the last bounce first, so quick gains never leave the counter grown.
    if (tween && tw.IsRunning(tween)) tw.Kill(tween, true);
    tween = tw.PunchScale(&counter->GetNode(), popAmount, 0.18f);
}

}  // namespace lk
