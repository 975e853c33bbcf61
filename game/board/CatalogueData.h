#pragma once
#include "game/board/MonsterLookParams.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace lk {

// One catalogue entry as the content file has it: the figure is generated from `look` and the
// entry's level (its place in the list).
struct CatalogueMonster {
    std::string name;
    std::string description;
    MonsterLookParams look;
};

struct CatalogueWorld {
    std::string worldName;
    std::vector<CatalogueMonster> monsters;  // in order of evolution: index = level
};

struct CatalogueData {
    std::vector<CatalogueWorld> worlds;
};

// Reads content/catalogue.json. Never throws; on failure `error` names the file and the field,
// e.g. "catalogue.json: worlds[0].monsters[3].look.primary: expected #rrggbb", and `out` is
// left as it was.
bool LoadCatalogue(const std::string& jsonText, CatalogueData& out, std::string& error);
bool LoadCatalogueFile(const std::string& path, CatalogueData& out, std::string& error);
// The "look" object alone; `where` is the field path used in messages.
bool ParseMonsterLook(const nlohmann::json& j, const std::string& where, MonsterLookParams& out,
                      std::string& error);
// "#rrggbb" (or "#rrggbbaa") to a colour.
bool ParseHexColor(const std::string& text, Color& out);

}  // namespace lk
