/*
 * Turns backgrounds.json into a BackgroundContent the game can use. LoadBackgroundContent reads
 * and parses the file, then hands the root to ReadBackgroundContent, which pulls the values
 * through one Fields object. Errors are sticky: once a read or a range check fails, later problems
 * are not recorded and the loops stop, so the first fault is the one reported. The result is built
 * in a local and moved into the caller's object at the very end, so a failed read leaves that
 * object as it was.
 */
#include "presentation/backdrops/BackdropData.h"

#include "engine/data/ContentReader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

namespace lk {

using nlohmann::json;

namespace {

constexpr const char* kFile = "backgrounds.json";
// Both limits are inclusive: 64 backgrounds pass and 65 are refused.
constexpr size_t kMostBackgrounds = 64;
constexpr size_t kMostLayers = 4;

// Matching is exact and case-sensitive, and a failed lookup lists the names in this order. A new
// enumerator can't be used from the JSON until it has a row here.
const std::pair<const char*, BackdropShape> kShapes[] = {
    {"hills", BackdropShape::Hills},   {"ridge", BackdropShape::Ridge},
    {"pines", BackdropShape::Pines},   {"deadTrees", BackdropShape::DeadTrees},
    {"reeds", BackdropShape::Reeds},   {"ruins", BackdropShape::Ruins},
    {"crags", BackdropShape::Crags},   {"rocks", BackdropShape::Rocks},
    {"groves", BackdropShape::Groves},
};

const std::pair<const char*, BackdropWeather> kWeathers[] = {
    {"none", BackdropWeather::None},     {"fireflies", BackdropWeather::Fireflies},
    {"snow", BackdropWeather::Snow},     {"embers", BackdropWeather::Embers},
    {"spores", BackdropWeather::Spores}, {"motes", BackdropWeather::Motes},
    {"leaves", BackdropWeather::Leaves},
};

const std::pair<const char*, Ease> kEases[] = {
    {"Linear", Ease::Linear},         {"InQuad", Ease::InQuad},   {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart}, {"InSine", Ease::InSine},   {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},   {"InExpo", Ease::InExpo},   {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},   {"InCirc", Ease::InCirc},   {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc},   {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
};

// Reads one file's fields; the first problem wins and names the field.
class Fields {
  public:
    explicit Fields(const json& root) : r_(kFile, root) {}
    // Two places can hold a failure: the reader's own state and error_, which takes the range,
    // colour and name checks made here. Both must be clear.
    bool Ok() const { return r_.Ok() && error_.empty(); }
    // error_ comes first because Fail writes it only while the reader is still fine, so when it is
    // set it is the earlier problem.
    std::string Error() const { return error_.empty() ? r_.Error() : error_; }
    ContentReader& Reader() { return r_; }

    void Fail(const std::string& where, const std::string& what) {
        if (Ok()) error_ = std::string(kFile) + ": " + where + ": " + what;
    }
    // A number within [lo, hi]; a missing optional one keeps `def`.
    float Number(const json& obj, const std::string& field, const std::string& where, float lo, float hi,
                 float def, bool optional) {
        // With an optional field, an `obj` that is not an object counts as a missing field and
        // gives the default without an error.
        if (optional && (!obj.is_object() || !obj.contains(field))) return def;
        const float v = r_.Number(obj, field, where);
        if (!r_.Ok()) return def;
        // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused
        // as well.
        if (!(v >= lo && v <= hi)) {
            Fail(where + "." + field, "expected a number from " + Short(lo) + " to " + Short(hi));
            return def;
        }
        return v;
    }
    int Int(const json& obj, const std::string& field, const std::string& where, int lo, int hi, int def,
            bool optional) {
        if (optional && (!obj.is_object() || !obj.contains(field))) return def;
        const int v = r_.Int(obj, field, where);
        if (!r_.Ok()) return def;
        if (v < lo || v > hi) {
            Fail(where + "." + field,
                 "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
            return def;
        }
        return v;
    }
    Color Colour(const json& obj, const std::string& field, const std::string& where, Color def,
                 bool optional) {
        if (optional && (!obj.is_object() || !obj.contains(field))) return def;
        const std::string text = r_.String(obj, field, where);
        Color c = def;
        // A failed parse leaves `c` at the default, since ParseBackdropColor writes its output
        // only on success.
        if (r_.Ok() && !ParseBackdropColor(text, c))
            Fail(where + "." + field, "expected #rrggbb or #rrggbbaa");
        return c;
    }
    // Two colours, top and bottom: ["#112233", "#445566"].
    void Gradient(const json& obj, const std::string& field, const std::string& where, Color& top,
                  Color& bottom) {
        const json& list = r_.Array(obj, field, where);
        if (!r_.Ok()) return;
        // The order matters: the size is checked before indexing and the types before
        // get<std::string>(), which throws on a non-string. If the second colour is bad, `top` has
        // already been written, but the whole look is dropped then.
        if (list.size() != 2 || !list[0].is_string() || !list[1].is_string() ||
            !ParseBackdropColor(list[0].get<std::string>(), top) ||
            !ParseBackdropColor(list[1].get<std::string>(), bottom))
            Fail(where + "." + field, "expected two colours, top and bottom: [\"#rrggbb\", \"#rrggbb\"]");
    }
    template <class T, size_t N>
    T Named(const json& obj, const std::string& field, const std::string& where,
            const std::pair<const char*, T> (&names)[N], T def, bool optional) {
        if (optional && (!obj.is_object() || !obj.contains(field))) return def;
        const std::string text = r_.String(obj, field, where);
        if (!r_.Ok()) return def;
        // Collects the names passed over during the search, so a miss can list every accepted
        // name.
        std::string known;
        for (const auto& [name, value] : names) {
            if (text == name) return value;
            known += (known.empty() ? "" : ", ") + std::string(name);
        }
        Fail(where + "." + field, "\"" + text + "\" is none of " + known);
        return def;
    }

  private:
    // Trims std::to_string's six decimals for messages: 0.05 gives "0.050000" and then "0.05"; 20
    // gives "20.000000", then "20." and "20". Zeros stop being removed at the point, so 20 doesn't
    // shrink to 2.
    static std::string Short(float v) {
        std::string s = std::to_string(v);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    ContentReader r_;
    std::string error_;
};

}  // namespace

// Returns false and leaves `out` alone unless the text is '#' followed by exactly six or eight hex
// digits of either case.
bool ParseBackdropColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    uint32_t v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const char ch = text[i];
        int d = ch >= '0' && ch <= '9'   ? ch - '0'
                : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                         : -1;
        if (d < 0) return false;
        // Eight digits fill the 32 bits exactly, so the shift can't lose any.
        v = v * 16 + static_cast<uint32_t>(d);
    }
    if (text.size() == 7) {
        out = Color::RGB(v);
    } else {
        // The last two digits are alpha: "#11223380" gives v = 0x11223380, so the colour is
        // 0x112233 and alpha is 128 / 255, about 0.5.
        out = Color::RGB(v >> 8, static_cast<float>(v & 0xff) / 255.0f);
    }
    return true;
}

bool ReadBackgroundContent(const json& root, BackgroundContent& out, std::string& error) {
    if (!root.is_object()) {
        error = std::string(kFile) + ": expected an object";
        return false;
    }
    // `c` collects the values while `f` remembers the first failure. Reads go on after a failure
    // and return defaults, which is fine because `c` is then thrown away.
    Fields f(root);
    BackgroundContent c;
    c.transitionSpeed = f.Number(root, "transitionSpeed", "", 0.05f, 20, 1, true);
    c.transitionCurve = f.Named(root, "transitionCurve", "", kEases, Ease::InOutCubic, true);
    c.scrollSpeed = f.Number(root, "scrollSpeed", "", 0, 1, 0.01f, true);
    c.diff = f.Number(root, "diff", "", 0, 1, 0.875f, true);
    const json& list = f.Reader().Array(root, "backgrounds", "");
    if (f.Ok() && list.empty()) f.Fail("backgrounds", "needs at least one background");
    if (f.Ok() && list.size() > kMostBackgrounds)
        f.Fail("backgrounds", "at most " + std::to_string(kMostBackgrounds) + " backgrounds");
    for (size_t i = 0; i < list.size() && f.Ok(); ++i) {
        const std::string where = "backgrounds[" + std::to_string(i) + "]";
        const json& b = list[i];
        // Starts from the struct's defaults; the optional colours below pass their own current
        // value as the default, so an absent field keeps it.
        BackdropLook look;
        look.name = f.Reader().String(b, "name", where);
        f.Gradient(b, "sky", where, look.skyTop, look.skyBottom);
        f.Gradient(b, "ground", where, look.ground, look.groundBottom);
        look.groundLine = f.Number(b, "groundLine", where, 0.2f, 1, 0.6f, true);
        look.groundAccent = f.Colour(b, "groundAccent", where, look.groundAccent, true);
        look.glow = f.Colour(b, "glow", where, look.glow, true);
        // glowAt may be left out as a whole, but once present it needs both x and y. The braces
        // evaluate left to right, so a bad x is reported before a bad y.
        if (b.is_object() && b.contains("glowAt") && f.Ok()) {
            const json& at = f.Reader().Object(b, "glowAt", where);
            look.glowAt = {f.Number(at, "x", where + ".glowAt", 0, 1, 0.8f, false),
                           f.Number(at, "y", where + ".glowAt", 0, 1, 0.3f, false)};
        }
        look.glowSize = f.Number(b, "glowSize", where, 0, 1000, 60, true);
        look.stars = f.Int(b, "stars", where, 0, 400, 0, true);
        look.haze = f.Colour(b, "haze", where, look.haze, true);
        look.weather = f.Named(b, "weather", where, kWeathers, BackdropWeather::None, true);
        look.weatherColor = f.Colour(b, "weatherColor", where, look.weatherColor, true);
        const json& layers = f.Reader().Array(b, "layers", where);
        // Order carries meaning: BackdropView treats layer 0 as the nearest and paints from the
        // last to the first.
        if (f.Ok() && (layers.empty() || layers.size() > kMostLayers))
            f.Fail(where + ".layers",
                   "expected 1 to " + std::to_string(kMostLayers) + " layers, nearest first");
        for (size_t k = 0; k < layers.size() && f.Ok(); ++k) {
            const std::string at = where + ".layers[" + std::to_string(k) + "]";
            const json& l = layers[k];
            BackdropLayer layer;
            layer.shape = f.Named(l, "shape", at, kShapes, BackdropShape::Hills, false);
            layer.color = f.Colour(l, "color", at, layer.color, false);
            // Must follow the read of `color`, because the default foot colour is derived from it.
            layer.colorBottom = f.Colour(l, "colorBottom", at, layer.color.Shade(-0.35f), true);
            layer.accent = f.Colour(l, "accent", at, layer.accent, true);
            layer.base = f.Number(l, "base", at, 0, 1, 0.6f, false);
            layer.height = f.Number(l, "height", at, 0, 2000, 120, false);
            layer.count = f.Int(l, "count", at, 1, 64, 8, false);
            // The lower bound of 0 makes the cast to unsigned exact.
            layer.seed = static_cast<uint32_t>(f.Int(l, "seed", at, 0, 1 << 30, 1, true));
            look.layers.push_back(layer);
        }
        c.backgrounds.push_back(std::move(look));
    }
    // One check covers every read above; `error` is written only on this path.
    if (!f.Ok()) {
        error = f.Error();
        return false;
    }
    out = std::move(c);
    return true;
}

bool LoadBackgroundContent(const std::string& contentDir, BackgroundContent& out, std::string& error) {
    json root;
    // A file that can't be loaded ends here, with the message LoadFile put in `error`.
    if (!ContentReader::LoadFile(contentDir + "/" + kFile, root, error)) return false;
    return ReadBackgroundContent(root, out, error);
}

}  // namespace lk
