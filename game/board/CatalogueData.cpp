/*
 * Turns the JSON text of the monster catalogue into a CatalogueData, refusing the whole text at
 * the first thing that is wrong. LoadCatalogueFile reads the file and hands the text to
 * LoadCatalogue, which walks worlds and monsters and gives each look to ParseMonsterLook. Small
 * typed parsers check one value each and pass failures up as false with a message. Each level
 * extends the field path it was given, so a message can point at the exact field. Results are
 * built in local objects and handed over at the end.
 */
#include "game/board/CatalogueData.h"

#include "engine/data/ContentReader.h"
#include "engine/platform/FileRead.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace lk {

namespace {

using nlohmann::json;
// Prefix of the messages, whatever path LoadCatalogueFile was given.
const char* const kFile = "catalogue.json";

// The result is false in every case, so a caller can report and leave in one `return Fail(...)`.
// An empty `where` drops the middle part: "worlds" and "missing" give "catalogue.json: worlds:
// missing", while "" and "missing" give "catalogue.json: missing".
bool Fail(std::string& error, const std::string& where, const std::string& what) {
    error = std::string(kFile) + ": " + (where.empty() ? "" : where + ": ") + what;
    return false;
}

// Matches the text against ToString of each listed value. The caller's list is both the accepted
// set and the text of the error, so a new enumerator is refused until it is added to the list at
// the call. `out` is written only on a match.
template <class E>
bool ParseEnum(const json& j, const std::string& where, std::initializer_list<E> values, E& out,
               std::string& error) {
    // Joined before any check because both failure messages below quote the list.
    std::string names;
    for (E v : values) names += std::string(names.empty() ? "" : ", ") + ToString(v);
    if (!j.is_string()) return Fail(error, where, "expected one of " + names);
    const std::string& s = j.get_ref<const std::string&>();
    for (E v : values)
        if (s == ToString(v)) {
            out = v;
            return true;
        }
    return Fail(error, where, "\"" + s + "\" is not one of " + names);
}

// Both bounds are allowed values. A number written as 3.0 is a floating one to the parser and is
// refused here.
bool ParseInt(const json& j, const std::string& where, int lo, int hi, int& out, std::string& error) {
    if (!j.is_number_integer()) return Fail(error, where, "expected a whole number");
    // Read wide and compared before the cast, so that a number too big for an int is reported and
    // not cut down to one that fits.
    auto v = j.get<long long>();
    if (v < lo || v > hi)
        return Fail(error, where, "must be " + std::to_string(lo) + " to " + std::to_string(hi));
    out = static_cast<int>(v);
    return true;
}

// A whole number such as 1 passes as well: is_number covers integers and floating values.
bool ParseFloat(const json& j, const std::string& where, float lo, float hi, float& out, std::string& error) {
    if (!j.is_number()) return Fail(error, where, "expected a number");
    double v = j.get<double>();
    if (!(v >= lo && v <= hi)) {
        // A stream prints a bound of 0.5 as "0.5", where std::to_string would give "0.500000".
        std::ostringstream s;
        s << "must be " << lo << " to " << hi;
        return Fail(error, where, s.str());
    }
    out = static_cast<float>(v);
    return true;
}

bool ParseBool(const json& j, const std::string& where, bool& out, std::string& error) {
    if (!j.is_boolean()) return Fail(error, where, "expected true or false");
    out = j.get<bool>();
    return true;
}

// The type test has to stand first: get_ref for a string throws on any other type, and the ||
// stops before it.
bool ParseColorField(const json& j, const std::string& where, Color& out, std::string& error) {
    if (!j.is_string() || !ParseHexColor(j.get_ref<const std::string&>(), out))
        return Fail(error, where, "expected #rrggbb");
    return true;
}

// A missing optional field counts as success and leaves `out` alone. A required one must be
// present and not empty, whereas an optional one may be the empty text.
bool ParseText(const json& obj, const char* key, const std::string& where, bool required, std::string& out,
               std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return required ? Fail(error, where + "." + key, "missing") : true;
    if (!it->is_string()) return Fail(error, where + "." + key, "expected text");
    out = it->get<std::string>();
    if (required && out.empty()) return Fail(error, where + "." + key, "must not be empty");
    return true;
}

// Turns a misspelt optional field into an error; otherwise it would be skipped in silence and its
// default used. `obj` must already be known to be an object, since key() throws on an iterator of
// anything else.
bool OnlyKnownKeys(const json& obj, const std::string& where, const std::set<std::string>& known,
                   std::string& error) {
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!known.count(it.key())) return Fail(error, where, "unknown field \"" + it.key() + "\"");
    return true;
}

}  // namespace

// Writes `out` only on success. Digits may be in either case.
bool ParseHexColor(const std::string& text, Color& out) {
    // 7 characters are the # and six digits, 9 add two digits of alpha. At most eight hex digits
    // remain, which fit the 32 bits of `v`.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    uint32_t v = 0;
    const char* b = text.data() + 1;
    const char* e = text.data() + text.size();
    auto r = std::from_chars(b, e, v, 16);
    // from_chars stops at the first character that is no hex digit without calling it an error, so
    // "#12zz56" is caught only by comparing the end pointer.
    if (r.ec != std::errc() || r.ptr != e) return false;
    if (text.size() == 7) {
        out = Color::RGB(v);
    } else {
        // The alpha is the lowest byte and is shifted out of the colour: "#11223380" gives the
        // colour 0x112233 and an alpha of 128 / 255, about 0.5.
        out = Color::RGB(v >> 8, static_cast<float>(v & 0xff) / 255.0f);
    }
    return true;
}

// Checks run from coarse to fine: an object, no unknown keys, the four required keys, then the
// value of each field.
bool ParseMonsterLook(const json& j, const std::string& where, MonsterLookParams& out, std::string& error) {
    if (!j.is_object()) return Fail(error, where, "expected an object");
    // A field added to the parsing below must be listed here too, or every look that uses it is
    // refused as unknown.
    static const std::set<std::string> known = {"body",    "primary",  "secondary", "accent", "eyes",
                                                "eyeSize", "eyeStyle", "mouth",     "horns",  "ears",
                                                "wings",   "tail",     "tentacles", "spikes", "pattern",
                                                "belly",   "crown",    "aura",      "size",   "sprout"};
    if (!OnlyKnownKeys(j, where, known, error)) return false;
    // Starts from the defaults of MonsterLookParams, which an absent optional field keeps.
    MonsterLookParams p;
    // The unconditional reads below depend on this loop: operator[] on a const json requires the
    // key to exist.
    for (const char* key : {"body", "primary", "secondary", "accent"})
        if (!j.contains(key)) return Fail(error, where + "." + key, "missing");
    auto at = [&](const char* key) { return where + "." + key; };
    if (!ParseEnum(j["body"], at("body"),
                   {BodyFamily::Blob, BodyFamily::Bean, BodyFamily::Beast, BodyFamily::Serpent,
                    BodyFamily::Winged, BodyFamily::Drake},
                   p.body, error))
        return false;
    if (!ParseColorField(j["primary"], at("primary"), p.primary, error)) return false;
    if (!ParseColorField(j["secondary"], at("secondary"), p.secondary, error)) return false;
    if (!ParseColorField(j["accent"], at("accent"), p.accent, error)) return false;
    // From here on the fields are optional. The && skips the parser when the key is absent, but a
    // key that is present with a bad value, null included, fails the whole look.
    if (j.contains("eyes") && !ParseInt(j["eyes"], at("eyes"), 1, 7, p.eyes, error)) return false;
    if (j.contains("eyeSize") && !ParseFloat(j["eyeSize"], at("eyeSize"), 0.5f, 1.6f, p.eyeSize, error))
        return false;
    if (j.contains("eyeStyle") &&
        !ParseEnum(j["eyeStyle"], at("eyeStyle"),
                   {EyeStyle::Round, EyeStyle::Sleepy, EyeStyle::Angry, EyeStyle::Slit, EyeStyle::Glow},
                   p.eyeStyle, error))
        return false;
    if (j.contains("mouth") && !ParseEnum(j["mouth"], at("mouth"),
                                          {MouthStyle::Smile, MouthStyle::Open, MouthStyle::Fangs,
                                           MouthStyle::Teeth, MouthStyle::Beak},
                                          p.mouth, error))
        return false;
    if (j.contains("horns") && !ParseEnum(j["horns"], at("horns"),
                                          {HornStyle::None, HornStyle::Nubs, HornStyle::Curved,
                                           HornStyle::Ram, HornStyle::Antlers, HornStyle::Crest},
                                          p.horns, error))
        return false;
    if (j.contains("ears") &&
        !ParseEnum(j["ears"], at("ears"),
                   {EarStyle::None, EarStyle::Round, EarStyle::Pointy, EarStyle::Floppy, EarStyle::Fins},
                   p.ears, error))
        return false;
    if (j.contains("wings") &&
        !ParseEnum(j["wings"], at("wings"),
                   {WingStyle::None, WingStyle::Bat, WingStyle::Feather, WingStyle::Insect}, p.wings, error))
        return false;
    if (j.contains("tail") && !ParseEnum(j["tail"], at("tail"),
                                         {TailStyle::None, TailStyle::Stub, TailStyle::Long, TailStyle::Devil,
                                          TailStyle::Flame, TailStyle::Fluffy},
                                         p.tail, error))
        return false;
    if (j.contains("tentacles") && !ParseInt(j["tentacles"], at("tentacles"), 0, 8, p.tentacles, error))
        return false;
    if (j.contains("spikes") && !ParseInt(j["spikes"], at("spikes"), 0, 9, p.spikes, error)) return false;
    if (j.contains("pattern") &&
        !ParseEnum(j["pattern"], at("pattern"),
                   {PatternStyle::None, PatternStyle::Spots, PatternStyle::Stripes}, p.pattern, error))
        return false;
    if (j.contains("belly") && !ParseBool(j["belly"], at("belly"), p.belly, error)) return false;
    if (j.contains("crown") && !ParseBool(j["crown"], at("crown"), p.crown, error)) return false;
    if (j.contains("sprout") && !ParseBool(j["sprout"], at("sprout"), p.sprout, error)) return false;
    if (j.contains("aura") && !ParseBool(j["aura"], at("aura"), p.aura, error)) return false;
    if (j.contains("size") && !ParseFloat(j["size"], at("size"), 0.6f, 1.4f, p.size, error)) return false;
    // Copied only now, so a failure halfway leaves the caller's look untouched.
    out = p;
    return true;
}

bool LoadCatalogue(const std::string& jsonText, CatalogueData& out, std::string& error) {
    // The last argument turns exceptions off: bad text comes back as a discarded value instead.
    json doc = json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) {
        // Text that is not JSON has no field path, so this message bypasses Fail and takes what
        // follows the colon from JsonErrorAt.
        error = std::string(kFile) + ":" + JsonErrorAt(jsonText);
        return false;
    }
    if (!doc.is_object()) return Fail(error, "", "expected an object with \"worlds\"");
    if (!OnlyKnownKeys(doc, "", {"worlds"}, error)) return false;
    auto worlds = doc.find("worlds");
    if (worlds == doc.end()) return Fail(error, "worlds", "missing");
    if (!worlds->is_array() || worlds->empty())
        return Fail(error, "worlds", "expected a list of at least one world");
    // Filled aside and moved into `out` after the last monster has passed.
    CatalogueData data;
    for (std::size_t w = 0; w < worlds->size(); ++w) {
        const json& wj = (*worlds)[w];
        std::string wp = "worlds[" + std::to_string(w) + "]";
        if (!wj.is_object()) return Fail(error, wp, "expected an object");
        if (!OnlyKnownKeys(wj, wp, {"worldName", "monsters"}, error)) return false;
        CatalogueWorld world;
        if (!ParseText(wj, "worldName", wp, true, world.worldName, error)) return false;
        auto monsters = wj.find("monsters");
        if (monsters == wj.end()) return Fail(error, wp + ".monsters", "missing");
        // Every level lookup needs at least one monster to fall back on.
        if (!monsters->is_array() || monsters->empty())
            return Fail(error, wp + ".monsters", "expected a list of at least one monster");
        // Made anew for each world: a name may return in another world but not within one. The
        // comparison is exact, so names differing only in case are distinct.
        std::set<std::string> names;
        for (std::size_t i = 0; i < monsters->size(); ++i) {
            const json& mj = (*monsters)[i];
            std::string mp = wp + ".monsters[" + std::to_string(i) + "]";
            if (!mj.is_object()) return Fail(error, mp, "expected an object");
            if (!OnlyKnownKeys(mj, mp, {"name", "description", "look"}, error)) return false;
            CatalogueMonster m;
            if (!ParseText(mj, "name", mp, true, m.name, error)) return false;
            if (!ParseText(mj, "description", mp, false, m.description, error)) return false;
            if (!names.insert(m.name).second)
                return Fail(error, mp + ".name", "\"" + m.name + "\" is used twice");
            auto look = mj.find("look");
            if (look == mj.end()) return Fail(error, mp + ".look", "missing");
            if (!ParseMonsterLook(*look, mp + ".look", m.look, error)) return false;
            // Appending in file order is what makes the index the level, so moving an entry in the
            // file changes its level.
            world.monsters.push_back(std::move(m));
        }
        data.worlds.push_back(std::move(world));
    }
    out = std::move(data);
    return true;
}

// A failed read is reported with the path and the reader's reason, and `out` stays as it was. The
// size limit is handed to the reader.
bool LoadCatalogueFile(const std::string& path, CatalogueData& out, std::string& error) {
    std::string text, why;
    if (!ReadRegularFile(path, kMaxContentFileBytes, text, why))
        return Fail(error, "", "cannot read " + path + " (" + why + ")");
    return LoadCatalogue(text, out, error);
}

}  // namespace lk
