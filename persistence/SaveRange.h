#pragma once
#include "persistence/SaveData.h"

#include <cstdint>
#include <limits>
#include <string>

namespace lk {

class Log;

// Reads saved values that a player may well have edited by hand. Each value is checked against
// the range the game can play with as it is read: one outside is brought to the nearest sound
// value, one that is not a number at all (NaN, infinity) takes the given default, and either way
// a warning names the key. Nothing is left for later to trip over.
class SaveRange {
  public:
    static constexpr double kMostAmount = std::numeric_limits<double>::max();
    static constexpr int32_t kMostInt = std::numeric_limits<int32_t>::max();

    SaveRange(const SaveDataWrapper& data, Log& log) : data_(data), log_(log) {}

    int32_t Int(const std::string& key, int32_t def, int32_t lo, int32_t hi) const;
    double Number(const std::string& key, double def, double lo, double hi) const;
    // A balance, total or count kept as a double: finite and not negative.
    double Amount(const std::string& key, double def) const { return Number(key, def, 0, kMostAmount); }
    // A count kept as an int: not negative.
    int32_t Count(const std::string& key, int32_t def) const { return Int(key, def, 0, kMostInt); }

    // The same checks for a value already read (an entry of a list, a value read by another).
    static int32_t Check(Log& log, const std::string& what, int32_t value, int32_t lo, int32_t hi);
    static double Check(Log& log, const std::string& what, double value, double def, double lo, double hi);

  private:
    const SaveDataWrapper& data_;
    Log& log_;
};

}  // namespace lk
