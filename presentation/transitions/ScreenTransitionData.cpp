/*
 * Turns the JSON of screens.json into the look of each screen's transition and stops at the first
 * entry it can't accept, with the place and the reason in `error`. The default look is read first,
 * because each named screen starts as a copy of it and overrides only the fields it gives. The
 * curve, look and content readers each fill a local value and move it to the caller's `out` as
 * their last step, so a failed read leaves the caller's earlier content as it was.
 */
#include "presentation/transitions/ScreenTransitionData.h"

#include "engine/data/ContentReader.h"

#include <cmath>
#include <utility>

namespace lk {

using nlohmann::json;

namespace {

// The names a curve may use, compared whole and with case: "outBack" matches, "OutBack" does not.
// An easing without a row here can't be chosen from the file.
const std::pair<const char*, Ease> kEases[] = {
    {"linear", Ease::Linear},
    {"inQuad", Ease::InQuad},
    {"outQuad", Ease::OutQuad},
    {"inOutQuad", Ease::InOutQuad},
    {"inCubic", Ease::InCubic},
    {"outCubic", Ease::OutCubic},
    {"inOutCubic", Ease::InOutCubic},
    {"inQuart", Ease::InQuart},
    {"outQuart", Ease::OutQuart},
    {"inOutQuart", Ease::InOutQuart},
    {"inSine", Ease::InSine},
    {"outSine", Ease::OutSine},
    {"inOutSine", Ease::InOutSine},
    {"inExpo", Ease::InExpo},
    {"outExpo", Ease::OutExpo},
    {"inOutExpo", Ease::InOutExpo},
    {"inCirc", Ease::InCirc},
    {"outCirc", Ease::OutCirc},
    {"inOutCirc", Ease::InOutCirc},
    {"inBack", Ease::InBack},
    {"outBack", Ease::OutBack},
    {"inOutBack", Ease::InOutBack},
    {"inElastic", Ease::InElastic},
    {"outElastic", Ease::OutElastic},
    {"inOutElastic", Ease::InOutElastic},
    {"inBounce", Ease::InBounce},
    {"outBounce", Ease::OutBounce},
    {"inOutBounce", Ease::InOutBounce},
};

// Returns false every time, so a reader can record the message and give up in one statement. A bad
// speed for a screen called Shop reads "screens.json: screens.Shop.speed: expected a speed above
// 0, at most 60 a second".
bool Fail(std::string& error, const std::string& where, const std::string& what) {
    error = "screens.json: " + where + ": " + what;
    return false;
}

// `out` is written before the finite test, so its value counts only when this returns true.
// Booleans and numeric strings are not numbers here.
bool Finite(const json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

// A curve: an easing's name, or keys [time, value] or [time, value, "easing"] in rising time.
bool ReadCurve(const json& v, const std::string& where, TransitionCurve& out, std::string& error) {
    if (v.is_string()) {
        Ease e;
        if (!EaseByName(v.get<std::string>(), e)) return Fail(error, where, "no easing of that name");
        out = TransitionCurve::Eased(e);
        return true;
    }
    if (!v.is_array()) return Fail(error, where, "expected an easing's name or a list of keys");
    // Two keys are the least that can span any time, given that times must rise.
    if (v.size() < 2 || v.size() > kMaxCurveKeys)
        return Fail(error, where, "expected 2 to " + std::to_string(kMaxCurveKeys) + " keys");
    TransitionCurve c;
    // Drops whatever keys a default curve holds, so that the rising-time check below meets no
    // earlier key when i is 0.
    c.keys.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const json& k = v[i];
        if (!k.is_array() || k.size() < 2 || k.size() > 3)
            return Fail(error, at, "expected [time, value] or [time, value, \"easing\"]");
        double t, value;
        // Finite must come first in the test: t has no value until it has run.
        if (!Finite(k[0], t) || t < 0 || t > 60) return Fail(error, at, "expected a time from 0 to 60");
        if (!Finite(k[1], value) || std::fabs(value) > kMaxCurveValue)
            return Fail(error, at, "expected a value from -4 to 4");
        TransitionCurve::Key key{static_cast<float>(t), static_cast<float>(value), Ease::Linear};
        // A key of two items keeps Linear. The string test guards get, which throws on any other
        // JSON type.
        if (k.size() == 3 && (!k[2].is_string() || !EaseByName(k[2].get<std::string>(), key.ease)))
            return Fail(error, at, "no easing of that name");
        // Compared after narrowing to float, so 1 followed by 1.00000001 counts as equal and is
        // refused. The first key has nothing to follow and need not be at 0.
        if (!c.keys.empty() && !(key.time > c.keys.back().time))
            return Fail(error, at, "times must rise from key to key");
        c.keys.push_back(key);
    }
    out = std::move(c);
    return true;
}

bool ReadLook(const json& v, const std::string& where, const ScreenTransitionLook& base,
              ScreenTransitionLook& out, std::string& error) {
    if (!v.is_object()) return Fail(error, where, "expected an object");
    // With a base of slide at speed 3, an object holding only "speed": 6 gives a slide at 6 with
    // the base's curve.
    ScreenTransitionLook look = base;
    if (v.contains("kind")) {
        const json& k = v["kind"];
        // A kind that is not a string becomes an empty name, which matches no branch and ends in
        // the same error as an unknown one.
        const std::string name = k.is_string() ? k.get<std::string>() : std::string();
        if (name == "fade") {
            look.kind = ScreenTransitionKind::Fade;
        } else if (name == "pop") {
            look.kind = ScreenTransitionKind::Pop;
        } else if (name == "slide") {
            look.kind = ScreenTransitionKind::Slide;
        } else if (name == "clip") {
            look.kind = ScreenTransitionKind::Clip;
        } else {
            return Fail(error, where + ".kind", "expected \"fade\", \"pop\", \"slide\" or \"clip\"");
        }
    }
    if (v.contains("speed")) {
        double s;
        // Zero has to be refused: AddScreenTransition divides by the speed for a clip, and a curve
        // would advance by nothing each frame and never finish.
        if (!Finite(v["speed"], s) || !(s > 0) || s > kMaxTransitionSpeed)
            return Fail(error, where + ".speed", "expected a speed above 0, at most 60 a second");
        look.speed = static_cast<float>(s);
    }
    if (v.contains("curve") && !ReadCurve(v["curve"], where + ".curve", look.curve, error)) return false;
    // Unknown fields are errors, so a misspelt "sped" is reported instead of silently leaving the
    // base's speed in place.
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "kind" && it.key() != "speed" && it.key() != "curve")
            return Fail(error, where + "." + it.key(), "not a field of a screen's transition");
    out = std::move(look);
    return true;
}

}  // namespace

bool EaseByName(const std::string& name, Ease& out) {
    for (const auto& [n, e] : kEases)
        if (name == n) {
            out = e;
            return true;
        }
    return false;
}

// The reference points into this content, so it must not be kept after the content is replaced or
// destroyed.
const ScreenTransitionLook& ScreenTransitionContent::For(const std::string& screen) const {
    auto it = screens.find(screen);
    return it == screens.end() ? fallback : it->second;
}

bool ReadScreenTransitionContent(const json& root, ScreenTransitionContent& out, std::string& error) {
    if (!root.is_object()) return Fail(error, "(file)", "expected an object");
    ScreenTransitionContent c;
    // Looked up by name, so the default is ready before the screens wherever the file puts it.
    if (root.contains("default") &&
        !ReadLook(root["default"], "default", ScreenTransitionLook{}, c.fallback, error))
        return false;
    if (root.contains("screens")) {
        const json& s = root["screens"];
        if (!s.is_object()) return Fail(error, "screens", "expected an object of screens by name");
        if (s.size() > kMaxNamedScreens)
            return Fail(error, "screens", "at most " + std::to_string(kMaxNamedScreens) + " screens");
        for (auto it = s.begin(); it != s.end(); ++it) {
            if (it.key().empty()) return Fail(error, "screens", "a screen's name may not be empty");
            ScreenTransitionLook look;
            // A screen names what differs from the default; the rest is the default's.
            if (!ReadLook(it.value(), "screens." + it.key(), c.fallback, look, error)) return false;
            c.screens[it.key()] = std::move(look);
        }
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "default" && it.key() != "screens")
            return Fail(error, it.key(), "not a field of screens.json");
    // Replaces the content as a whole; screens from an earlier load that the file no longer names
    // are gone.
    out = std::move(c);
    return true;
}

bool LoadScreenTransitionContent(const std::string& contentDir, ScreenTransitionContent& out,
                                 std::string& error) {
    json root;
    if (!ContentReader::LoadFile(contentDir + "/screens.json", root, error)) return false;
    return ReadScreenTransitionContent(root, out, error);
}

}  // namespace lk
