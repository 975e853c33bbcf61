/*
 * Checks how the backdrop settings are read from JSON and how they are paired with the zone name
 * pools. The shipped content is loaded first, then a minimal valid document shows the defaults,
 * and copies of it with one field changed show the refusals. A refused document has to name the
 * faulty field and leave the target as it was. The last test covers the rule that ties the two
 * content lists together: same length, same names, same order.
 */
#include "engine/data/ContentReader.h"
#include "game/combat/CombatData.h"
#include "presentation/backdrops/BackdropData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lk {
namespace {

using nlohmann::json;

// The smallest document these tests rely on being accepted. It leaves out the optional fields, so
// one test can look at their defaults and another can break a single field and know that nothing
// else is wrong.
json OneBackground() {
    return json::parse(R"({
      "backgrounds": [{
        "name": "Test", "sky": ["#000000", "#ffffff"], "ground": ["#102030", "#000000"],
        "layers": [{"shape": "hills", "color": "#334455", "base": 0.5, "height": 80, "count": 3}]
      }]})");
}

TEST(BackdropData, TheShippedBackdropsLoad) {
    BackgroundContent c;
    std::string error;
    ASSERT_TRUE(LoadBackgroundContent(LAIRKEEP_CONTENT_DIR, c, error)) << error;
    EXPECT_GE(c.backgrounds.size(), 6u);
    for (const auto& b : c.backgrounds) {
        // The reader accepts a single layer, as the minimal document shows. The shipped backdrops
        // are held to the stricter rule of at least two.
        EXPECT_GE(b.layers.size(), 2u) << b.name;
        EXPECT_LE(b.layers.size(), 4u) << b.name;
    }
    EXPECT_FLOAT_EQ(c.diff, 0.875f);
    EXPECT_FLOAT_EQ(c.transitionSpeed, 1);
    // And each has its zone names, in the same order.
    CombatContent combat;
    ASSERT_TRUE(LoadCombatContent(LAIRKEEP_CONTENT_DIR, combat, error)) << error;
    // Zones and backgrounds are matched by position, so a background added without its zone entry
    // shows up here.
    EXPECT_EQ(combat.zones.size(), combat.backgrounds.backgrounds.size());
}

TEST(BackdropData, OptionalFieldsTakeTheirDefaults) {
    BackgroundContent c;
    std::string error;
    ASSERT_TRUE(ReadBackgroundContent(OneBackground(), c, error)) << error;
    ASSERT_EQ(c.backgrounds.size(), 1u);
    const BackdropLook& b = c.backgrounds[0];
    EXPECT_EQ(b.weather, BackdropWeather::None);
    // A glow that is not given has alpha 0, so it is present as a colour but invisible.
    EXPECT_EQ(b.glow.a, 0);
    EXPECT_FLOAT_EQ(b.groundLine, 0.6f);
    EXPECT_EQ(b.layers[0].shape, BackdropShape::Hills);
    EXPECT_EQ(c.transitionCurve, Ease::InOutCubic);
    Color half;
    ASSERT_TRUE(ParseBackdropColor("#ff000080", half));
    // Eight digits carry alpha in the last two: hex 80 is 128, and 128 / 255 is about 0.502. Six
    // digits are accepted as well, as in the minimal document.
    EXPECT_NEAR(half.a, 128 / 255.0f, 1e-4f);
}

TEST(BackdropData, BadFilesNameTheFieldAndLoadNothing) {
    struct Case {
        const char* pointer;  // a field to change, as a JSON pointer
        json value;
        // Only a part of the message, searched for as a substring, so the rest of the wording may
        // change freely.
        const char* error;
    };
    const Case cases[] = {
        {"/backgrounds", json::array(), "backgrounds: needs at least one background"},
        {"/backgrounds", json("x"), "backgrounds: expected a list"},
        {"/backgrounds/0/layers", json::array(), "backgrounds[0].layers: expected 1 to 4 layers"},
        {"/backgrounds/0/sky", json::array({"#000000"}), "backgrounds[0].sky: expected two colours"},
        {"/backgrounds/0/ground/1", json("green"), "backgrounds[0].ground: expected two colours"},
        {"/backgrounds/0/name", json(3), "backgrounds[0].name: expected a text"},
        {"/backgrounds/0/glow", json("#12345"), "backgrounds[0].glow: expected #rrggbb"},
        {"/backgrounds/0/groundLine", json(1.5),
         "backgrounds[0].groundLine: expected a number from 0.2 to 1"},
        {"/backgrounds/0/stars", json(5000), "backgrounds[0].stars: expected a whole number from 0 to 400"},
        {"/backgrounds/0/weather", json("hail"), "backgrounds[0].weather: \"hail\" is none of"},
        {"/backgrounds/0/layers/0/shape", json("castle"), "backgrounds[0].layers[0].shape: \"castle\""},
        {"/backgrounds/0/layers/0/base", json(-0.1), "backgrounds[0].layers[0].base: expected a number"},
        {"/backgrounds/0/layers/0/height", json(1e30), "backgrounds[0].layers[0].height: expected a number"},
        {"/backgrounds/0/layers/0/count", json(0), "backgrounds[0].layers[0].count: expected a whole number"},
        {"/backgrounds/0/layers/0/count", json(2.5),
         "backgrounds[0].layers[0].count: expected a whole number"},
        {"/backgrounds/0/layers/0/color", json(nullptr), "backgrounds[0].layers[0].color: expected a text"},
        {"/transitionSpeed", json(0), "transitionSpeed: expected a number from 0.05 to 20"},
        {"/transitionCurve", json("Wobbly"), "transitionCurve: \"Wobbly\" is none of"},
        {"/diff", json(2), "diff: expected a number from 0 to 1"},
        {"/scrollSpeed", json(-1), "scrollSpeed: expected a number from 0 to 1"},
    };
    for (const Case& c : cases) {
        json doc = OneBackground();
        // Assigning through a pointer also creates a key that is not there yet. That is how fields
        // missing from the minimal document, such as glow, stars or diff, get their bad values.
        doc[json::json_pointer(c.pointer)] = c.value;
        BackgroundContent out;
        // A marker the document does not contain. If a refused read had already written its result
        // to out, the 7 would be gone.
        out.transitionSpeed = 7;
        std::string error;
        EXPECT_FALSE(ReadBackgroundContent(doc, out, error)) << c.pointer;
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // message begins with the file name.
        EXPECT_EQ(error.rfind("backgrounds.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.pointer << ": " << error;
        EXPECT_FLOAT_EQ(out.transitionSpeed, 7) << "a bad file changed what was loaded";
    }
    std::string error;
    BackgroundContent out;
    EXPECT_FALSE(ReadBackgroundContent(json::array(), out, error));
    EXPECT_EQ(error, "backgrounds.json: expected an object");
}

// Starts from a matching pair, A and B in both lists, and breaks it in two steps. After the swap
// zone 0 wants A but background 0 is B, so the order alone is enough to fail.
TEST(BackdropData, EveryBackgroundNeedsItsNamePoolInTheSameOrder) {
    CombatContent c;
    std::string error;
    ASSERT_TRUE(ReadCombatContent(json::parse(R"({"zones": [
        {"background": "A", "prefixes": [], "nouns": ["Wood"], "suffixes": []},
        {"background": "B", "prefixes": [], "nouns": ["Bog"], "suffixes": []}]})"),
                                  c, error))
        << error;
    for (const char* name : {"A", "B"}) {
        c.backgrounds.backgrounds.emplace_back();
        c.backgrounds.backgrounds.back().name = name;
    }
    EXPECT_TRUE(MatchZonesToBackgrounds(c, error)) << error;
    std::swap(c.backgrounds.backgrounds[0], c.backgrounds.backgrounds[1]);
    EXPECT_FALSE(MatchZonesToBackgrounds(c, error));
    EXPECT_NE(error.find("zones[0].background: \"A\" is not backgrounds[0]"), std::string::npos) << error;
    // Only B is left now, so the names disagree as well as the counts. The message must give the
    // counts, 2 against 1, which is the more useful of the two.
    c.backgrounds.backgrounds.pop_back();
    EXPECT_FALSE(MatchZonesToBackgrounds(c, error));
    EXPECT_NE(error.find("2 name pools for the 1 backgrounds"), std::string::npos) << error;
    EXPECT_FALSE(ReadCombatContent(json::parse(R"({"zones": []})"), c, error));
    EXPECT_NE(error.find("zones.json: zones: needs at least one zone"), std::string::npos) << error;
}

}  // namespace
}  // namespace lk
