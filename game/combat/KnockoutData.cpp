/*
 * Reads the two knockout times from knockout.json, checking each before it is accepted.
 * LoadKnockoutContent parses the file and ReadKnockoutContent checks the values, stopping at the
 * first problem with a message that names the field.
 */
#include "game/combat/KnockoutData.h"

#include "engine/data/ContentReader.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace lk {

using nlohmann::json;

bool ReadKnockoutContent(const json& root, KnockoutContent& out, std::string& error) {
    if (!root.is_object()) {
        error = "knockout.json: expected an object";
        return false;
    }
    // Filled on the side and copied out at the end, so a failure leaves the caller's content as it
    // was.
    KnockoutContent c;
    for (auto [field, dest] :
         {std::pair{"maxKnockoutTime", &c.maxKnockoutTime}, {"reviveTime", &c.reviveTime}}) {
        const std::string where = std::string("knockout.json: ") + field + ": ";
        // Must come before root[field]: on a const json, indexing a missing key is undefined.
        if (!root.contains(field)) {
            error = where + "missing";
            return false;
        }
        const json& v = root[field];
        if (!v.is_number()) {
            error = where + "expected a number of seconds";
            return false;
        }
        const double seconds = v.get<double>();
        // Written as a negation so that NaN, which fails every comparison, is refused too.
        if (!(seconds >= 0) || !std::isfinite(seconds)) {
            error = where + "expected seconds, 0 or more (0 turns it off)";
            return false;
        }
        *dest = static_cast<float>(seconds);
    }
    out = c;
    return true;
}

bool LoadKnockoutContent(const std::string& contentDir, KnockoutContent& out, std::string& error) {
    json root;
    if (!ContentReader::LoadFile(contentDir + "/knockout.json", root, error)) return false;
    return ReadKnockoutContent(root, out, error);
}

}  // namespace lk
