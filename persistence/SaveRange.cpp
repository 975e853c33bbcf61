/*
 * Reads a saved number by key and passes it to the matching static Check, which brings it into
 * range and warns when it had to. An absent key returns the default before any check, so that
 * default is neither clamped nor logged. Lists and other readers can call Check directly with
 * their own label.
 */
#include "persistence/SaveRange.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {
std::string Shown(double v) {
    return Format("{0}", v);
}
}  // namespace

int32_t SaveRange::Int(const std::string& key, int32_t def, int32_t lo, int32_t hi) const {
    if (!data_.HasTag(key)) return def;
    return Check(log_, "\"" + key + "\"", data_.LoadData(key, def), lo, hi);
}

double SaveRange::Number(const std::string& key, double def, double lo, double hi) const {
    if (!data_.HasTag(key)) return def;
    return Check(log_, "\"" + key + "\"", data_.LoadData(key, def), def, lo, hi);
}

int32_t SaveRange::Check(Log& log, const std::string& what, int32_t value, int32_t lo, int32_t hi) {
    // Limits the wrong way round shrink to lo alone, because std::clamp is undefined when hi is
    // below lo: 5 to 3 becomes 5 to 5.
    if (hi < lo) hi = lo;
    if (value >= lo && value <= hi) return value;
    const int32_t sound = std::clamp(value, lo, hi);
    log.Warning(Format("Saved {0} is {1}, outside {2} to {3}; it loads as {4}", what, value, lo, hi, sound));
    return sound;
}

double SaveRange::Check(Log& log, const std::string& what, double value, double def, double lo, double hi) {
    if (hi < lo) hi = lo;
    if (std::isfinite(value) && value >= lo && value <= hi) return value;
    // Not a number has no nearest sound value: it starts again from the default.
    const double sound = std::isfinite(value) ? std::clamp(value, lo, hi) : std::clamp(def, lo, hi);
    log.Warning(Format("Saved {0} is {1}, outside {2} to {3}; it loads as {4}", what, Shown(value), Shown(lo),
                       Shown(hi), Shown(sound)));
    return sound;
}

}  // namespace lk
