/*
 * Turns the four JSON documents under looks/ into checked structures for monsters, hunters,
 * effects and spirits, and answers lookups on the result. LookReader sits between the JSON and the
 * structures: it adds range, colour and name checks, and once a fault is noted its value readers
 * hand back neutral values, so a long run of reads needs just one check at the end. Each Read
 * function fills a local object and moves it into the caller's output only when no fault was
 * noted. LoadLookBook applies the same rule to the whole book. The lookups at the end tolerate
 * empty lists and numbers out of range.
 */
#include "game/looks/LookData.h"

#include "engine/data/ContentReader.h"
#include "game/board/CatalogueData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace lk {

using nlohmann::json;

namespace {

// The content reader with the checks the looks need on top: ranges, colours, flags and names.
class LookReader {
  public:
    // The member file_ is declared before r_ and so is initialised first. That order matters,
    // because r_ is built from file_ while the parameter has already been moved from.
    LookReader(std::string file, const json& root) : file_(std::move(file)), r_(file_, root) {}

    // Builds the path shown in messages. At("spells[0]", "id") gives "spells[0].id", while an
    // empty first part means the top of the document, so At("", "spells") gives plain "spells".
    static std::string At(const std::string& where, const std::string& field) {
        return where.empty() ? field : where + "." + field;
    }
    // Item("tiers", 2) gives "tiers[2]", counted from zero like the JSON array itself.
    static std::string Item(const std::string& where, size_t i) {
        return where + "[" + std::to_string(i) + "]";
    }

    // Adds no rule of its own and does not test Ok() first. The scalar readers that take the
    // result test Ok() before they look inside it, which is what lets callers chain reads without
    // checking in between.
    const json& Object(const json& obj, const std::string& field, const std::string& where) {
        return r_.Object(obj, field, where);
    }
    // By default an empty array is refused; a list that may be empty has to pass a minSize of 0.
    // After a fault the returned array can still have the wrong size, so loops over it test Ok()
    // along with the index.
    const json& Array(const json& obj, const std::string& field, const std::string& where, size_t minSize = 1,
                      size_t maxSize = 64) {
        const json& a = r_.Array(obj, field, where);
        if (Ok() && (a.size() < minSize || a.size() > maxSize))
            Fail(At(where, field),
                 "expected " + std::to_string(minSize) + " to " + std::to_string(maxSize) + " entries");
        return a;
    }
    // Both bounds are allowed values. After a fault the result is 0 even where 0 lies outside lo
    // to hi, so it must not be used until Ok() has been checked.
    float Number(const json& obj, const std::string& field, const std::string& where, float lo, float hi) {
        if (!Ok()) return 0;
        float v = r_.Number(obj, field, where);
        // Written as a negated "inside" test so that NaN, which compares false with everything, is
        // refused too.
        if (Ok() && !(v >= lo && v <= hi))
            Fail(At(where, field), "expected a number from " + Text(lo) + " to " + Text(hi));
        return Ok() ? v : 0;
    }
    int Int(const json& obj, const std::string& field, const std::string& where, int lo, int hi) {
        if (!Ok()) return 0;
        int v = r_.Int(obj, field, where);
        if (Ok() && (v < lo || v > hi))
            Fail(At(where, field),
                 "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return Ok() ? v : 0;
    }
    // An empty text counts as a fault, so an empty result means that reading failed. The limit is
    // in bytes, as size() counts them, so accented letters in UTF-8 use up more than one.
    std::string String(const json& obj, const std::string& field, const std::string& where,
                       size_t maxLength = 64) {
        if (!Ok()) return {};
        std::string s = r_.String(obj, field, where);
        if (Ok() && (s.empty() || s.size() > maxLength))
            Fail(At(where, field), "expected a text of 1 to " + std::to_string(maxLength) + " characters");
        return Ok() ? s : std::string();
    }
    bool Flag(const json& obj, const std::string& field, const std::string& where) {
        if (!Ok()) return false;
        // The order of the tests matters: on a const json, operator[] with a key that is not there
        // is undefined behaviour, so contains() has to come first. Numbers such as 0 and 1 are not
        // taken as flags.
        if (!obj.is_object() || !obj.contains(field) || !obj[field].is_boolean()) {
            Fail(At(where, field), "expected true or false");
            return false;
        }
        return obj[field].get<bool>();
    }
    Color ColorAt(const json& value, const std::string& path) {
        Color c;
        // The is_string() test guards get_ref, which throws when the value has another type. After
        // an earlier fault the value is not looked at and the default colour is returned.
        if (Ok() && (!value.is_string() || !ParseHexColor(value.get_ref<const std::string&>(), c)))
            Fail(path, "expected #rrggbb or #rrggbbaa");
        return c;
    }
    Color Colour(const json& obj, const std::string& field, const std::string& where) {
        if (!Ok()) return {};
        if (!obj.is_object() || !obj.contains(field)) {
            Fail(At(where, field), "missing");
            return {};
        }
        return ColorAt(obj[field], At(where, field));
    }
    // Takes 1 to 16 colours. A bad entry is reported with its index, for example "skinTones[3]",
    // and ends the loop, since Ok() is false from then on.
    std::vector<Color> Colours(const json& obj, const std::string& field, const std::string& where) {
        std::vector<Color> out;
        const json& a = Array(obj, field, where, 1, 16);
        for (size_t i = 0; Ok() && i < a.size(); ++i) out.push_back(ColorAt(a[i], Item(At(where, field), i)));
        return out;
    }
    // A name out of a fixed list, given as the enumeration's order.
    template <class E, size_t N>
    E Name(const json& obj, const std::string& field, const std::string& where,
           const char* const (&names)[N]) {
        // After a failed read the text is empty and matches no name, so the function falls through
        // to the first enumeration value and the earlier fault stands.
        std::string s = String(obj, field, where);
        for (size_t i = 0; i < N; ++i)
            if (s == names[i]) return static_cast<E>(i);
        // Reached with Ok() still true only when the text was read but is not in the list. The
        // message then spells out the accepted names, joined by commas.
        if (Ok()) {
            std::string list;
            for (size_t i = 0; i < N; ++i) list += (i ? ", " : "") + std::string(names[i]);
            Fail(At(where, field), "expected one of " + list);
        }
        return static_cast<E>(0);
    }
    // Reads a value that changes with level, as a start and the amount added by the time it is
    // fully grown. Both ends must lie within lo to hi, so a straight line between them stays
    // inside as well.
    Growth Grow(const json& obj, const std::string& field, const std::string& where, float lo, float hi) {
        const json& o = Object(obj, field, where);
        const std::string at = At(where, field);
        Growth g;
        g.base = Number(o, "base", at, lo, hi);
        // The change may be negative, for parts that shrink as the monster grows.
        g.perLevel = Number(o, "perLevel", at, -hi, hi);
        // With limits 10 to 1000, base 900 and perLevel 200 pass their own checks but add up to
        // 1100, so the pair is refused. Base 900 with perLevel -200 ends at 700 and is accepted.
        if (Ok() && !(g.base + g.perLevel >= lo && g.base + g.perLevel <= hi))
            Fail(at, "fully grown, the value leaves " + Text(lo) + " to " + Text(hi));
        return g;
    }
    Vec2 Point(const json& value, const std::string& path) {
        // The tests run from left to right and stop at the first that fails, so value[0] and
        // value[1] are touched only once the value is known to be an array of two. Both
        // coordinates may be negative.
        if (Ok() &&
            (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number() ||
             !(std::fabs(value[0].get<double>()) <= 1000) || !(std::fabs(value[1].get<double>()) <= 1000))) {
            Fail(path, "expected [x, y] from -1000 to 1000");
            return {};
        }
        return Ok() ? Vec2{value[0].get<float>(), value[1].get<float>()} : Vec2{};
    }
    // Finds the field and leaves the checks to the overload above. The missing key is caught here
    // because the const operator[] must not be given one.
    Vec2 Point(const json& obj, const std::string& field, const std::string& where) {
        if (!Ok()) return {};
        if (!obj.is_object() || !obj.contains(field)) {
            Fail(At(where, field), "missing");
            return {};
        }
        return Point(obj[field], At(where, field));
    }
    std::vector<Vec2> Points(const json& obj, const std::string& field, const std::string& where,
                             size_t minSize, size_t maxSize) {
        std::vector<Vec2> out;
        const json& a = Array(obj, field, where, minSize, maxSize);
        for (size_t i = 0; Ok() && i < a.size(); ++i) out.push_back(Point(a[i], Item(At(where, field), i)));
        return out;
    }
    // Reads an outline in one of two forms. If "ellipse" is present it is used and a "spline"
    // beside it is not read; otherwise the spline is required, with 3 to 64 control points.
    MonsterLooks::Outline Shape(const json& obj, const std::string& field, const std::string& where) {
        const json& o = Object(obj, field, where);
        const std::string at = At(where, field);
        MonsterLooks::Outline out;
        out.ellipse = o.is_object() && o.contains("ellipse");
        if (out.ellipse) {
            const json& e = Object(o, "ellipse", at);
            const std::string eat = At(at, "ellipse");
            out.centre = Point(e, "centre", eat);
            out.radii = Point(e, "radii", eat);
            out.points = Int(e, "points", eat, 3, 200);
        } else {
            out.spline = Points(o, "spline", at, 3, 64);
            out.perSegment = Int(o, "perSegment", at, 1, 32);
        }
        return out;
    }
    // Reads the part of "shading" that the monsters, hunters and spirits share. Callers with extra
    // shading fields fetch the same object again for those.
    FigureShading Shading(const json& obj, const std::string& field) {
        const json& o = Object(obj, field, "");
        FigureShading s;
        s.ink = Colour(o, "ink", field);
        s.white = Colour(o, "white", field);
        s.light = Number(o, "light", field, -1, 1);
        s.dark = Number(o, "dark", field, -1, 1);
        s.shineAlpha = Number(o, "shineAlpha", field, 0, 0.85f);
        return s;
    }

    // Only the first fault is kept, since later ones are often just a result of it. A message
    // reads like "looks/effects.json: spells[1].id: ...", so the place can be found without a
    // debugger. Nothing is thrown, and the caller carries on until it checks Ok().
    void Fail(const std::string& where, const std::string& what) {
        if (own_.empty() && r_.Ok()) own_ = file_ + ": " + where + ": " + what;
    }
    // Faults come from two places, the wrapped reader and the extra checks here, and both have to
    // be clear.
    bool Ok() const { return r_.Ok() && own_.empty(); }
    const std::string& Error() const { return r_.Ok() ? own_ : r_.Error(); }

  private:
    // Shortens a limit for messages. std::to_string writes six decimals, so 0.5 comes as
    // "0.500000" and is cut to "0.5". 1000 comes as "1000.000000", loses its decimals and then the
    // bare point; the zeros before the point stay, because trimming stops there.
    static std::string Text(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    std::string file_;
    ContentReader r_;
    std::string own_;
};

// Closes a Read function: passes on the verdict, and writes the error text only on failure, so a
// successful read leaves the caller's string alone.
bool Done(const LookReader& r, std::string& error) {
    if (r.Ok()) return true;
    error = r.Error();
    return false;
}

constexpr float kSize = 1000;  // no figure part is larger than a screen's width

}  // namespace

// Reads straight through without stopping at a fault and tests once at the end. On failure the
// output keeps whatever it held before.
bool ReadMonsterLooks(const json& root, MonsterLooks& out, std::string& error) {
    LookReader r("looks/monsters.json", root);
    MonsterLooks m;
    m.shading = r.Shading(root, "shading");
    const json& ol = r.Object(root, "outline", "");
    m.inkShade = r.Number(ol, "inkShade", "outline", -1, 1);
    m.inkMix = r.Number(ol, "inkMix", "outline", 0, 1);
    // Fetched again because Shading() hands back only the shared fields, and the two primary
    // shades are stored in the monster looks themselves.
    const json& sh = r.Object(root, "shading", "");
    m.primaryLight = r.Number(sh, "primaryLight", "shading", -1, 1);
    m.primaryDark = r.Number(sh, "primaryDark", "shading", -1, 1);
    m.bodyOutline = r.Number(ol, "body", "outline", 0, 20);
    m.detailOutline = r.Number(ol, "detail", "outline", 0, 20);

    const json& pal = r.Object(root, "palette", "");
    // The key is the same word as the member it fills, which makes a swapped pair easy to spot. A
    // new palette colour needs both the member and the key in the JSON, since a missing key is a
    // fault.
    auto c = [&](const char* name) { return r.Colour(pal, name, "palette"); };
    auto& p = m.palette;
    p.pupil = c("pupil"), p.mouth = c("mouth"), p.tongue = c("tongue"), p.blush = c("blush"),
    p.tooth = c("tooth");
    p.gold = c("gold"), p.glowEye = c("glowEye"), p.beak = c("beak"), p.ivory = c("ivory"), p.tan = c("tan");
    p.flame = c("flame"), p.flameEdge = c("flameEdge"), p.flameCore = c("flameCore");
    p.stem = c("stem"), p.leaf = c("leaf");
    p.crownInk = c("crownInk"), p.crownBand = c("crownBand"), p.crownRuby = c("crownRuby");

    const json& gr = r.Object(root, "growth", "");
    m.grownAtLevel = r.Int(gr, "grownAtLevel", "growth", 1, 1000);
    // The two limits hold for the young and the fully grown value alike. The height, for example,
    // must be between 10 and 1000 at both ends.
    auto g = [&](const char* name, float lo, float hi) { return r.Grow(gr, name, "growth", lo, hi); };
    auto& w = m.growth;
    w.height = g("height", 10, kSize);
    w.eyeRadius = g("eyeRadius", 0.5f, 100);
    w.snout = g("snout", 0, 200);
    w.mouthWidth = g("mouthWidth", 0.1f, 4);
    w.fangLength = g("fangLength", 0, 2);
    w.teeth = g("teeth", 1, 20);
    w.toothHeight = g("toothHeight", 0, 2);
    w.horns = g("horns", 0.1f, 4);
    w.earTip = g("earTip", 0, 4);
    w.finTip = g("finTip", 0, 4);
    w.wingSpan = g("wingSpan", 0.1f, 4);
    w.tail = g("tail", 0.1f, 4);
    w.spadeTip = g("spadeTip", 1, 200);
    w.flameTip = g("flameTip", 1, 200);
    w.tentacles = g("tentacles", 0.1f, 4);
    w.crownHeight = g("crownHeight", 1, 200);
    const json& bodies = r.Object(root, "bodies", "");
    // Bodies are stored by position, so this order is their index: "blob" is 0 and "drake" is 5.
    // Code that picks a body by number depends on it, and reordering the names would swap the
    // figures without any error.
    for (const char* family : {"blob", "bean", "beast", "serpent", "winged", "drake"}) {
        const json& j = r.Object(bodies, family, "bodies");
        const std::string at = std::string("bodies.") + family;
        MonsterLooks::Body b;
        b.outline = r.Shape(j, "outline", at);
        b.centre = r.Point(j, "centre", at);
        b.width = r.Number(j, "width", at, 1, kSize);
        b.height = r.Number(j, "height", at, 1, kSize);
        b.lift = r.Number(j, "lift", at, 0, kSize);
        b.separateHead = r.Flag(j, "separateHead", at);
        b.headPosition = r.Point(j, "headPosition", at);
        b.faceRadius = r.Number(j, "faceRadius", at, 1, kSize);
        // The head outline is required only when the head is separate. Without the flag a
        // "headOutline" in the file is not read and the member keeps its default.
        if (b.separateHead) b.headOutline = r.Shape(j, "headOutline", at);
        b.mouthPosition = r.Point(j, "mouthPosition", at);
        b.mouthWidth = r.Number(j, "mouthWidth", at, 0.05f, 4);
        b.shoulder = r.Point(j, "shoulder", at);
        b.tailRoot = r.Point(j, "tailRoot", at);
        b.tailAngle = r.Number(j, "tailAngle", at, -180, 180);
        b.bellyCentre = r.Point(j, "bellyCentre", at);
        b.bellyRadii = r.Point(j, "bellyRadii", at);
        b.shine = r.Point(j, "shine", at);
        b.shineRadii = r.Point(j, "shineRadii", at);
        // The one list here that may be empty, for bodies without tentacles.
        b.tentacleBases = r.Points(j, "tentacleBases", at, 0, 8);
        m.bodies.push_back(std::move(b));
    }
    const json& wings = r.Object(root, "wings", "");
    m.wingSpread = r.Number(wings, "spread", "wings", 1, kSize);
    m.wingFolded = r.Number(wings, "folded", "wings", 1, kSize);
    // Everything above may have returned neutral values, so nothing may leave the function before
    // this test.
    if (!Done(r, error)) return false;
    out = std::move(m);
    return true;
}

namespace {
// In these tables the position is the value: "crystal" stands at index 2 and becomes the
// GearMaterial with the value 2. A name inserted in the middle shifts those after it, so the table
// and its enumeration have to change together.
const char* const kMaterials[] = {"plain", "wood", "crystal", "glowing"};
const char* const kHairStyles[] = {"bald",  "buzz",  "ponytail", "bun",       "mohawk",   "long",
                                   "curly", "spiky", "braids",   "afro",      "sidePart", "hood",
                                   "bowl",  "messy", "pigtails", "sweptBack", "bob",      "headband"};
const char* const kEyes[] = {"shiny", "dot", "determined", "sleepy", "happy", "fierce", "wink"};
const char* const kMouths[] = {"smile", "grin", "flat", "smirk", "oh", "teeth", "frown"};
const char* const kBeards[] = {"none", "stubble", "full", "moustache", "goatee"};
const char* const kShapes[] = {"circle", "star", "spark"};
}  // namespace

// The skin tones must be read before the faces, because a face names its skin by index and the
// check needs the number of tones.
bool ReadHunterLooks(const json& root, HunterLooks& out, std::string& error) {
    LookReader r("looks/hunters.json", root);
    HunterLooks h;
    h.shading = r.Shading(root, "shading");
    h.skinShade = r.Number(r.Object(root, "shading", ""), "skinShade", "shading", -1, 1);
    const json& ol = r.Object(root, "outline", "");
    h.bigOutline = r.Number(ol, "big", "outline", 0, 20);
    h.detailOutline = r.Number(ol, "detail", "outline", 0, 20);
    h.fineOutline = r.Number(ol, "fine", "outline", 0, 20);
    const json& mat = r.Object(root, "materials", "");
    // The braces in the return fix the order of evaluation, so "light" is read before "dark".
    auto shade = [&](const char* name) {
        const json& o = r.Object(mat, name, "materials");
        const std::string at = std::string("materials.") + name;
        return HunterLooks::Shade{r.Number(o, "light", at, -1, 1), r.Number(o, "dark", at, -1, 1)};
    };
    h.plain = shade("plain"), h.wood = shade("wood"), h.crystal = shade("crystal"),
    h.glowing = shade("glowing");

    const json& pal = r.Object(root, "palette", "");
    auto c = [&](const char* name) { return r.Colour(pal, name, "palette"); };
    auto& p = h.palette;
    p.gold = c("gold"), p.mouthDark = c("mouthDark"), p.tongue = c("tongue"), p.blush = c("blush");
    p.teeth = c("teeth"), p.gem = c("gem"), p.hood = c("hood"), p.hairTie = c("hairTie");
    p.headband = c("headband"), p.plume = c("plume"), p.feather = c("feather"), p.horn = c("horn");
    p.trousers = c("trousers"), p.rune = c("rune"), p.grip = c("grip"), p.wood = c("wood");
    p.leaf = c("leaf"), p.bowString = c("bowString");

    h.skinTones = r.Colours(root, "skinTones", "");

    const json& tiers = r.Array(root, "tiers", "", 1, 32);
    // The position in the file is the tier number that Tier() takes, so entries must stay in
    // order. Testing Ok() in the condition ends the loop after the first faulty entry.
    for (size_t i = 0; r.Ok() && i < tiers.size(); ++i) {
        const json& t = tiers[i];
        const std::string at = LookReader::Item("tiers", i);
        GearTier g;
        g.metal = r.Colour(t, "metal", at);
        g.trim = r.Colour(t, "trim", at);
        g.cloth = r.Colour(t, "cloth", at);
        g.leather = r.Colour(t, "leather", at);
        g.glow = r.Colour(t, "glow", at);
        g.orb = r.Colour(t, "orb", at);
        g.material = r.Name<GearMaterial>(t, "material", at, kMaterials);
        // The three flags are worked out from the material instead of being read, so they cannot
        // contradict it. At most one is true, and "plain" sets none.
        g.wood = g.material == GearMaterial::Wood;
        g.crystal = g.material == GearMaterial::Crystal;
        g.glowing = g.material == GearMaterial::Glowing;
        g.goldTrim = r.Flag(t, "goldTrim", at);
        h.tiers.push_back(g);
    }

    const json& hair = r.Array(root, "hair", "", 1, 64);
    for (size_t i = 0; r.Ok() && i < hair.size(); ++i) {
        const json& j = hair[i];
        const std::string at = LookReader::Item("hair", i);
        HairStyling s;
        s.style = r.Name<HairStyle>(j, "style", at, kHairStyles);
        s.color = r.Colour(j, "color", at);
        // A hair entry gives its brows either as a colour of their own or as a shade from -1 to 1.
        // If "brow" is present it wins and "browShade" is not read; if it is absent, "browShade"
        // is used.
        s.browColored = j.is_object() && j.contains("brow");
        if (s.browColored)
            s.brow = r.Colour(j, "brow", at);
        else
            s.browShade = r.Number(j, "browShade", at, -1, 1);
        h.hair.push_back(s);
    }

    const json& faces = r.Array(root, "faces", "", 1, 64);
    const int skins = static_cast<int>(h.skinTones.size());
    for (size_t i = 0; r.Ok() && i < faces.size(); ++i) {
        const json& j = faces[i];
        const std::string at = LookReader::Item("faces", i);
        FaceSettings f;
        f.eyes = r.Name<EyeKind>(j, "eyes", at, kEyes);
        f.brows = r.Int(j, "brows", at, 0, 4);
        f.mouth = r.Name<MouthKind>(j, "mouth", at, kMouths);
        f.beard = r.Name<BeardKind>(j, "beard", at, kBeards);
        // With 5 skin tones the accepted indexes are 0 to 4. The max() keeps the upper limit from
        // falling to -1 should the list be empty.
        f.skin = r.Int(j, "skin", at, 0, std::max(0, skins - 1));
        f.scar = r.Flag(j, "scar", at);
        f.freckles = r.Flag(j, "freckles", at);
        f.blush = r.Flag(j, "blush", at);
        f.iris = r.Colour(j, "iris", at);
        h.faces.push_back(f);
    }
    // In the order of the weapon styles.
    const json& plain = r.Object(root, "plainLooks", "");
    for (const char* style : {"warriorShield", "warriorNoShield", "archer", "duelWield", "mage"}) {
        const std::string text = r.String(plain, style, "plainLooks");
        int fields = 0;
        // Starts false for an empty text, which is also what a failed read returns.
        bool digits = !text.empty();
        // Counts the commas and checks the characters in one pass. A space, a minus sign or a
        // decimal point makes the text fail.
        for (char ch : text) {
            fields += ch == ',';
            digits = digits && ((ch >= '0' && ch <= '9') || ch == ',');
        }
        // A list of n numbers has n - 1 commas, hence the comparison with kFieldCount - 1. If the
        // profile gains a field, these texts have to gain a number too, or loading fails.
        if (r.Ok() && (!digits || fields != HunterProfile::kFieldCount - 1))
            r.Fail(std::string("plainLooks.") + style, "expected fourteen whole numbers joined by commas");
        h.plainLooks.push_back(text);
    }
    if (!Done(r, error)) return false;
    out = std::move(h);
    return true;
}

// Reads the spells and then the bursts. Ids must be unique within each of the two lists, but the
// same id may appear in both.
bool ReadEffectLooks(const json& root, EffectLooks& out, std::string& error) {
    LookReader r("looks/effects.json", root);
    EffectLooks e;
    const json& spells = r.Array(root, "spells", "", 1, 32);
    for (size_t i = 0; r.Ok() && i < spells.size(); ++i) {
        const json& j = spells[i];
        const std::string at = LookReader::Item("spells", i);
        SpellLook s;
        s.id = r.String(j, "id", at);
        // Compares with the spells already stored, so the second of two equal ids is the one
        // reported. The list has at most 32 entries, which keeps the repeated search cheap.
        for (const SpellLook& other : e.spells)
            if (r.Ok() && other.id == s.id)
                r.Fail(LookReader::At(at, "id"), "\"" + s.id + "\" is listed twice");
        s.speed = r.Number(j, "speed", at, 1, 100000);
        s.arc = r.Number(j, "arc", at, -4, 4);
        s.fireSound = r.String(j, "fireSound", at);
        s.hitSound = r.String(j, "hitSound", at);
        AttackEffectLook& l = s.look;
        const json& glows = r.Array(j, "glows", at, 0, 8);
        for (size_t k = 0; r.Ok() && k < glows.size(); ++k) {
            const std::string gat = LookReader::Item(LookReader::At(at, "glows"), k);
            // The braces evaluate from left to right, so the order here must match the members of
            // the glow structure.
            l.glows.push_back({r.Number(glows[k], "radius", gat, 0, kSize),
                               r.Number(glows[k], "stretch", gat, 0.1f, 10),
                               r.Colour(glows[k], "color", gat)});
        }
        const std::string cat = LookReader::At(at, "core");
        const json& core = r.Object(j, "core", at);
        l.core = r.Colour(core, "color", cat);
        l.coreRadius = r.Number(core, "radius", cat, 0, kSize);
        l.flicker = r.Number(core, "flicker", cat, 0, 1);
        const std::string xat = LookReader::At(at, "crystal");
        const json& crystal = r.Object(j, "crystal", at);
        // Zero points are accepted, yet the crystal object and its colour must still be given. The
        // orbiters below follow the same pattern with their count.
        l.crystalPoints = r.Int(crystal, "points", xat, 0, 24);
        l.crystalRadius = r.Number(crystal, "radius", xat, 0, kSize);
        l.crystalColor = r.Colour(crystal, "color", xat);
        l.crystalSpin = r.Number(crystal, "spin", xat, -10000, 10000);
        const std::string oat = LookReader::At(at, "orbiters");
        const json& orb = r.Object(j, "orbiters", at);
        l.orbiters = r.Int(orb, "count", oat, 0, 16);
        l.orbitRadius = r.Number(orb, "radius", oat, 0, kSize);
        l.orbitSpeed = r.Number(orb, "speed", oat, -10000, 10000);
        l.orbiterColor = r.Colour(orb, "color", oat);
        const std::string tat = LookReader::At(at, "trail");
        const json& trail = r.Object(j, "trail", at);
        l.trailHead = r.Colour(trail, "head", tat);
        l.trailTail = r.Colour(trail, "tail", tat);
        l.trailWidth = r.Number(trail, "width", tat, 0, kSize);
        // The lower limit keeps the life above zero; the motes and burst layers have the same
        // floor.
        l.trailLife = r.Number(trail, "life", tat, 0.01f, 5);
        l.trailWobble = r.Number(trail, "wobble", tat, 0, kSize);
        const std::string mat = LookReader::At(at, "motes");
        const json& motes = r.Object(j, "motes", at);
        l.moteRate = r.Number(motes, "rate", mat, 0, 1000);
        l.moteLife = r.Number(motes, "life", mat, 0.01f, 10);
        l.moteSizeMin = r.Number(motes, "sizeMin", mat, 0, kSize);
        l.moteSizeMax = r.Number(motes, "sizeMax", mat, 0, kSize);
        // Each size has passed its own range check, but only together can they be seen to be in
        // order. Equal values are fine and give a single fixed size.
        if (r.Ok() && l.moteSizeMax < l.moteSizeMin)
            r.Fail(LookReader::At(mat, "sizeMax"), "smaller than sizeMin");
        l.moteGravity = r.Number(motes, "gravity", mat, -10000, 10000);
        l.moteDrift = r.Number(motes, "drift", mat, 0, 10000);
        l.moteShape = r.Name<ParticleShape>(motes, "shape", mat, kShapes);
        l.moteColors = r.Colours(motes, "colors", mat);
        e.spells.push_back(std::move(s));
    }
    // Unlike the spells, the bursts may be an empty list, but the key itself is read as an array
    // either way.
    const json& bursts = r.Array(root, "bursts", "", 0, 64);
    for (size_t i = 0; r.Ok() && i < bursts.size(); ++i) {
        const json& j = bursts[i];
        const std::string at = LookReader::Item("bursts", i);
        BurstLook b;
        b.id = r.String(j, "id", at);
        for (const BurstLook& other : e.bursts)
            if (r.Ok() && other.id == b.id)
                r.Fail(LookReader::At(at, "id"), "\"" + b.id + "\" is listed twice");
        b.node = r.String(j, "node", at);
        const std::string lat = LookReader::At(at, "layers");
        const json& layers = r.Array(j, "layers", at, 1, 8);
        for (size_t k = 0; r.Ok() && k < layers.size(); ++k) {
            const json& lj = layers[k];
            const std::string where = LookReader::Item(lat, k);
            BurstLayer l;
            l.name = r.String(lj, "name", where);
            l.shape = r.Name<ParticleShape>(lj, "shape", where, kShapes);
            l.count = r.Int(lj, "count", where, 1, 500);
            l.life = r.Number(lj, "life", where, 0.01f, 10);
            // Reads a [min, max] pair into the two references. The parameter b hides the burst of
            // the same name outside, so inside this lambda b is the upper number.
            auto range = [&](const char* field, float lo, float hi, float& a, float& b) {
                const json& v = r.Array(lj, field, where, 2, 2);
                const std::string fat = LookReader::At(where, field);
                // Must come before the loop: after a fault the array may not hold two entries, and
                // v[1] would then be out of bounds.
                if (!r.Ok()) return;
                // Each number is checked by itself, so a message can point at one entry, such as
                // "bursts[0].layers[1].speed[1]". The return leaves the whole lambda, and the
                // outputs keep their defaults.
                for (size_t n = 0; n < 2; ++n)
                    if (!v[n].is_number() || !(v[n].get<double>() >= lo && v[n].get<double>() <= hi))
                        return r.Fail(LookReader::Item(fat, n),
                                      "expected a number from " + std::to_string(static_cast<int>(lo)) +
                                          " to " + std::to_string(static_cast<int>(hi)));
                a = v[0].get<float>(), b = v[1].get<float>();
                // [80, 120] is accepted, [120, 80] is refused, and [100, 100] is allowed as a
                // constant value.
                if (b < a) r.Fail(fat, "the second number is below the first");
            };
            range("speed", 0, 10000, l.speedMin, l.speedMax);
            range("size", 0, kSize, l.sizeMin, l.sizeMax);
            l.gravity = r.Number(lj, "gravity", where, -10000, 10000);
            l.colors = r.Colours(lj, "colors", where);
            b.layers.push_back(std::move(l));
        }
        e.bursts.push_back(std::move(b));
    }
    if (!Done(r, error)) return false;
    out = std::move(e);
    return true;
}

// Follows the pattern of the other readers, with its name tables kept local because nothing else
// uses them.
bool ReadSpiritLooks(const json& root, SpiritLooks& out, std::string& error) {
    static const char* const kFamilies[] = {"wisp", "orb", "leaf", "moth", "cap", "crystal"};
    static const char* const kFeatures[] = {"ears",  "antlers", "horns",  "wings",  "tail", "sprout",
                                            "crown", "halo",    "cheeks", "petals", "flame"};
    // Hides the hunters' table of the same name within this function, so spirit eyes are matched
    // against these four names only.
    static const char* const kEyes[] = {"round", "sleepy", "happy", "single"};
    LookReader r("looks/spirits.json", root);
    SpiritLooks sp;
    sp.shading = r.Shading(root, "shading");
    // Here "outline" is a plain number at the top of the document, not an object as in the monster
    // and hunter looks.
    sp.outline = r.Number(root, "outline", "", 0, 20);
    sp.detailOutline = r.Number(root, "detailOutline", "", 0, 20);
    // The upper limit is 0, so a positive shade, which the monsters accept, is refused here.
    sp.inkShade = r.Number(root, "inkShade", "", -1, 0);
    const json& looks = r.Array(root, "spirits", "", 1, 64);
    for (size_t i = 0; r.Ok() && i < looks.size(); ++i) {
        const json& j = looks[i];
        const std::string at = LookReader::Item("spirits", i);
        SpiritLook l;
        l.id = r.String(j, "id", at);
        for (const auto& other : sp.looks)
            if (r.Ok() && other.id == l.id)
                r.Fail(LookReader::At(at, "id"), "\"" + l.id + "\" is given twice");
        l.family = r.Name<SpiritFamily>(j, "family", at, kFamilies);
        l.body = r.Colour(j, "body", at);
        l.accent = r.Colour(j, "accent", at);
        l.glow = r.Colour(j, "glow", at);
        l.eye = r.Colour(j, "eye", at);
        l.size = r.Number(j, "size", at, 20, 120);
        l.eyes = r.Name<SpiritEyes>(j, "eyes", at, kEyes);
        const json& features = r.Array(j, "features", at, 0, 6);
        for (size_t f = 0; r.Ok() && f < features.size(); ++f) {
            // Name() looks a text up by key, but a feature is a bare array entry, so it is wrapped
            // in a small object first. This shows in messages, where the path ends like
            // "spirits[0].features[2].feature".
            json holder = {{"feature", features[f]}};
            l.features.push_back(r.Name<SpiritFeature>(
                holder, "feature", LookReader::Item(LookReader::At(at, "features"), f), kFeatures));
        }
        const json& idle = r.Object(j, "idle", at);
        const std::string iat = LookReader::At(at, "idle");
        l.bob = r.Number(idle, "bob", iat, 0, 40);
        l.sway = r.Number(idle, "sway", iat, 0, 30);
        l.pulse = r.Number(idle, "pulse", iat, 0, 0.3f);
        l.idleSeconds = r.Number(idle, "seconds", iat, 0.5f, 8);
        const json& wobble = r.Object(j, "wobble", at);
        const std::string wat = LookReader::At(at, "wobble");
        l.wobbleMin = r.Point(wobble, "min", wat);
        l.wobbleMax = r.Point(wobble, "max", wat);
        l.wobbleSpeed = r.Number(wobble, "speed", wat, 0.05f, 5);
        // Point() already limits coordinates to 1000 either way; this tightens all four to 60. A
        // value of exactly 60 or -60 is still accepted.
        if (r.Ok() && (std::fabs(l.wobbleMin.x) > 60 || std::fabs(l.wobbleMin.y) > 60 ||
                       std::fabs(l.wobbleMax.x) > 60 || std::fabs(l.wobbleMax.y) > 60))
            r.Fail(wat, "expected bounds within 60 points of the anchor");
        sp.looks.push_back(std::move(l));
    }
    if (!Done(r, error)) return false;
    out = std::move(sp);
    return true;
}

// A plain search, which is enough because the reader admits at most six features for a spirit.
bool SpiritLook::Has(SpiritFeature f) const {
    return std::find(features.begin(), features.end(), f) != features.end();
}

// Returns null for an unknown id, so callers have to check. The pointer leads into the looks
// vector and is valid only as long as that vector is neither changed nor destroyed. Ids are unique
// after a successful read, so the first match is the only one.
const SpiritLook* SpiritLooks::Find(const std::string& id) const {
    for (const auto& l : looks)
        if (l.id == id) return &l;
    return nullptr;
}

// All four documents are loaded before the first is checked, so a spirits.json that cannot be
// loaded is reported ahead of a bad value in monsters.json. The output is replaced only when
// everything succeeded, so a failed reload leaves the previous book in use.
bool LoadLookBook(const std::string& contentDir, LookBook& out, std::string& error) {
    json monsters, hunters, effects, spirits;
    const std::string dir = contentDir + "/looks/";
    if (!ContentReader::LoadFile(dir + "monsters.json", monsters, error)) return false;
    if (!ContentReader::LoadFile(dir + "hunters.json", hunters, error)) return false;
    if (!ContentReader::LoadFile(dir + "effects.json", effects, error)) return false;
    if (!ContentReader::LoadFile(dir + "spirits.json", spirits, error)) return false;
    LookBook book;
    if (!ReadMonsterLooks(monsters, book.monsters, error)) return false;
    if (!ReadHunterLooks(hunters, book.hunters, error)) return false;
    if (!ReadEffectLooks(effects, book.effects, error)) return false;
    if (!ReadSpiritLooks(spirits, book.spirits, error)) return false;
    // Set only after all four readers have succeeded, so it marks a complete book.
    book.loaded = true;
    out = std::move(book);
    return true;
}

// Clamps to the nearest entry: with 6 tiers, 9 gives the last one at index 5 and -1 gives the
// first. The size is cast to int so that a negative number compares correctly. An empty list
// yields a default object, which is static because a reference to it is returned.
const GearTier& HunterLooks::Tier(int t) const {
    static const GearTier none;
    return tiers.empty() ? none : tiers[std::clamp(t, 0, static_cast<int>(tiers.size()) - 1)];
}
const HairStyling& HunterLooks::Hair(int n) const {
    static const HairStyling none;
    return hair.empty() ? none : hair[std::clamp(n, 0, static_cast<int>(hair.size()) - 1)];
}
const FaceSettings& HunterLooks::Face(int n) const {
    static const FaceSettings none;
    return faces.empty() ? none : faces[std::clamp(n, 0, static_cast<int>(faces.size()) - 1)];
}
// Does not clamp, since another style's look would be wrong. A style beyond the list gives the
// empty text, and a negative value turns into a huge size_t and ends up there too.
const std::string& HunterLooks::PlainLook(WeaponStyle style) const {
    static const std::string none;
    const size_t i = static_cast<size_t>(style);
    return i < plainLooks.size() ? plainLooks[i] : none;
}
// Returns a copy, so the default colour for an empty list needs no static object.
Color HunterLooks::SkinTone(int n) const {
    return skinTones.empty() ? Color{} : skinTones[std::clamp(n, 0, static_cast<int>(skinTones.size()) - 1)];
}

}  // namespace lk
