/*
 * Reads the zones' word pools and background names from zones.json, loads the backgrounds, then
 * checks that both lists agree entry by entry. Each stage returns false and leaves a message in
 * error, and the next stage runs only if the one before succeeded.
 */
#include "game/combat/CombatData.h"

#include "engine/data/ContentReader.h"

namespace lk {

bool LoadCombatContent(const std::string& contentDir, CombatContent& out, std::string& error) {
    nlohmann::json root;
    if (!ContentReader::LoadFile(contentDir + "/zones.json", root, error)) return false;
    CombatContent c;
    if (!ReadCombatContent(root, c, error)) return false;
    if (!LoadBackgroundContent(contentDir, c.backgrounds, error)) return false;
    if (!MatchZonesToBackgrounds(c, error)) return false;
    // Everything is gathered in a local first, so a failure at any stage leaves the caller's
    // content as it was.
    out = std::move(c);
    return true;
}

bool ReadCombatContent(const nlohmann::json& root, CombatContent& out, std::string& error) {
    ContentReader r("zones.json", root);
    const auto& list = r.Array(root, "zones", "");
    CombatContent c;
    for (size_t i = 0; i < list.size() && r.Ok(); ++i) {
        std::string where = "zones[" + std::to_string(i) + "]";
        const auto& b = list[i];
        std::string background = r.String(b, "background", where);
        Zone z;
        for (auto [field, dest] :
             {std::pair{"prefixes", &z.prefixes}, {"nouns", &z.nouns}, {"suffixes", &z.suffixes}}) {
            const auto& words = r.Array(b, field, where);
            for (size_t w = 0; w < words.size(); ++w) {
                if (!words[w].is_string()) {
                    error =
                        "zones.json: " + where + "." + field + "[" + std::to_string(w) + "]: expected a text";
                    return false;
                }
                dest->push_back(words[w].get<std::string>());
            }
        }
        // The reader's state is tested first, so a missing or malformed list is reported as the
        // reader's own error and not as an empty one. Prefixes and suffixes may be empty.
        if (r.Ok() && z.nouns.empty()) {
            error = "zones.json: " + where + ".nouns: needs at least one word";
            return false;
        }
        // The two lists grow together: zoneBackgrounds[2] names the background of zones[2].
        c.zoneBackgrounds.push_back(std::move(background));
        c.zones.push_back(std::move(z));
    }
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (c.zones.empty()) {
        error = "zones.json: zones: needs at least one zone";
        return false;
    }
    // Only the zone lists are replaced; out.backgrounds is left alone.
    out.zones = std::move(c.zones);
    out.zoneBackgrounds = std::move(c.zoneBackgrounds);
    return true;
}

bool MatchZonesToBackgrounds(const CombatContent& content, std::string& error) {
    const auto& looks = content.backgrounds.backgrounds;
    // Equal counts are required first, so the loop below can use one index for both lists.
    if (content.zones.size() != looks.size()) {
        error = "zones.json: zones: " + std::to_string(content.zones.size()) + " name pools for the " +
                std::to_string(looks.size()) + " backgrounds of backgrounds.json; each background needs one";
        return false;
    }
    // Order matters as well as names: two zones swapped in the file fail at the first of them. An
    // entry with no stored background name is passed over.
    for (size_t i = 0; i < looks.size(); ++i)
        if (i < content.zoneBackgrounds.size() && content.zoneBackgrounds[i] != looks[i].name) {
            error = "zones.json: zones[" + std::to_string(i) + "].background: \"" +
                    content.zoneBackgrounds[i] + "\" is not backgrounds[" + std::to_string(i) +
                    "] of backgrounds.json (\"" + looks[i].name +
                    "\"): the pools go in the backgrounds' order";
            return false;
        }
    return true;
}

}  // namespace lk
