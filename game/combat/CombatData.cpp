#include "game/combat/CombatData.h"

#include "engine/data/ContentReader.h"
#include "game/board/CatalogueData.h"

namespace lk {

bool LoadCombatContent(const std::string& contentDir, CombatContent& out, std::string& error) {
    nlohmann::json root;
    if (!ContentReader::LoadFile(contentDir + "/zones.json", root, error)) return false;
    return ReadCombatContent(root, out, error);
}

bool ReadCombatContent(const nlohmann::json& root, CombatContent& out, std::string& error) {
    ContentReader r("zones.json", root);
    const auto& list = r.Array(root, "backgrounds", "");
    CombatContent c;
    for (size_t i = 0; i < list.size() && r.Ok(); ++i) {
        std::string where = "backgrounds[" + std::to_string(i) + "]";
        const auto& b = list[i];
        BackgroundPalette p;
        p.name = r.String(b, "name", where);
        Color* cols[] = {&p.skyTop, &p.skyBottom, &p.farHills, &p.nearHills, &p.ground};
        const char* names[] = {"skyTop", "skyBottom", "farHills", "nearHills", "ground"};
        for (int k = 0; k < 5 && r.Ok(); ++k)
            if (!ParseHexColor(r.String(b, names[k], where), *cols[k])) {
                error = "zones.json: " + where + "." + names[k] + ": expected #rrggbb";
                return false;
            }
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
        if (r.Ok() && z.nouns.empty()) {
            error = "zones.json: " + where + ".nouns: needs at least one word";
            return false;
        }
        c.backgrounds.push_back(p);
        c.zones.push_back(std::move(z));
    }
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (c.backgrounds.empty()) {
        error = "zones.json: backgrounds: needs at least one background";
        return false;
    }
    out = std::move(c);
    return true;
}

}  // namespace lk
