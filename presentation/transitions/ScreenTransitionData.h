#pragma once
#include "presentation/transitions/TransitionCurve.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace lk {

// How a screen comes in and goes out.
enum class ScreenTransitionKind {
    Fade,   // the whole screen fades (the group's opacity)
    Pop,    // the card grows in along the curve and fades with it
    Slide,  // the card rises from below along the curve and fades with it
    Clip,   // a clip of grow, turn and fade played forwards and backwards
};

struct ScreenTransitionLook {
    ScreenTransitionKind kind = ScreenTransitionKind::Pop;
    float speed = 4.5f;  // fade: opacity per second; curve: curve time per second; clip: plays per second
    TransitionCurve curve = TransitionCurve::Eased(Ease::OutBack);
};

// The look of every screen by its name; a screen the file does not name takes `fallback`.
struct ScreenTransitionContent {
    ScreenTransitionLook fallback;
    std::map<std::string, ScreenTransitionLook> screens;
    const ScreenTransitionLook& For(const std::string& screen) const;
};

constexpr float kMaxTransitionSpeed = 60;
constexpr size_t kMaxCurveKeys = 16;
constexpr float kMaxCurveValue = 4;
constexpr size_t kMaxNamedScreens = 256;

// Reads screens.json; never throws, and a bad field is named in `error`.
bool ReadScreenTransitionContent(const nlohmann::json& root, ScreenTransitionContent& out,
                                 std::string& error);
bool LoadScreenTransitionContent(const std::string& contentDir, ScreenTransitionContent& out,
                                 std::string& error);
// "outBack" and the like; false for a name that is none of them.
bool EaseByName(const std::string& name, Ease& out);

}  // namespace lk
