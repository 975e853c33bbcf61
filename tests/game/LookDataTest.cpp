/*
 * Checks that the look files are read in full or refused with a message naming the file and field,
 * and that a refusal stops the game from starting. The table test takes each shipped file, proves
 * that it reads, spoils one field and compares the whole message, with Read choosing the reader by
 * file name. The BootWithLooks tests go through BootGame instead, on a temporary copy of the
 * content folder, so the shipped files are never touched.
 */
#include "engine/data/ContentReader.h"
#include "ShippedContent.h"
#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "game/looks/LookData.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace lk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The counts are those of the shipped files, so adding or removing a tier, hair style, face or
// burst means changing them here too.
TEST(LookData, TheShippedFilesRead) {
    LookBook book;
    std::string error;
    ASSERT_TRUE(LoadLookBook(LAIRKEEP_CONTENT_DIR, book, error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(book.loaded);
    EXPECT_EQ(book.monsters.grownAtLevel, 31);
    EXPECT_EQ(book.hunters.tiers.size(), 7u);
    EXPECT_EQ(book.hunters.hair.size(), 18u);
    EXPECT_EQ(book.hunters.faces.size(), 17u);
    EXPECT_EQ(book.hunters.plainLooks.size(), 5u);
    // This one is an ASSERT because the next line indexes the list, which would be out of bounds
    // if it were short.
    ASSERT_EQ(book.effects.spells.size(), 3u);
    EXPECT_EQ(book.effects.spells[1].id, "frost");
    EXPECT_EQ(book.effects.bursts.size(), 6u);
    // Numbers past the table's end take its last entry, as gear numbers always have.
    EXPECT_EQ(book.hunters.Tier(99).metal, book.hunters.tiers.back().metal);
    // Numbers below zero are accepted as well, and this one comes out as the bald style.
    EXPECT_EQ(book.hunters.Hair(-3).style, HairStyle::Bald);
}

// One way to break one file: the name under looks/, the edit made to its parsed document, and the
// complete message expected back.
struct BadFile {
    const char* file;
    std::function<void(json&)> spoil;
    const char* message;
};

// Runs the reader that belongs to the file name and throws the parsed looks away, since the
// callers want only the result and the message. A name that matches none of the three tests goes
// to the effects reader, so a new look file needs its own branch here.
bool Read(const std::string& file, const json& doc, std::string& error) {
    if (file == "monsters.json") {
        MonsterLooks m;
        return ReadMonsterLooks(doc, m, error);
    }
    if (file == "hunters.json") {
        HunterLooks h;
        return ReadHunterLooks(doc, h, error);
    }
    if (file == "spirits.json") {
        SpiritLooks sp;
        return ReadSpiritLooks(doc, sp, error);
    }
    EffectLooks e;
    return ReadEffectLooks(doc, e, error);
}

TEST(LookData, ABadFieldIsNamedWithItsFile) {
    // Indexes in the paths count from zero. An edit must point at an entry the shipped file has:
    // indexing a json array past its end pads it with nulls, and the message could then name
    // another entry. Some values pass their own range and fail a later check: a height perLevel of
    // -120 lies within -1000 to 1000, but the fully grown height then leaves 10 to 1000. Duplicate
    // ids are reported at the later entry.
    const BadFile cases[] = {
        {"hunters.json", [](json& j) { j["tiers"][3]["metal"] = "grey"; },
         "looks/hunters.json: tiers[3].metal: expected #rrggbb or #rrggbbaa"},
        {"hunters.json", [](json& j) { j["tiers"][3]["metal"] = "#12345"; },
         "looks/hunters.json: tiers[3].metal: expected #rrggbb or #rrggbbaa"},
        {"hunters.json", [](json& j) { j["tiers"][0].erase("cloth"); },
         "looks/hunters.json: tiers[0].cloth: missing"},
        {"hunters.json", [](json& j) { j["tiers"][2]["material"] = "gold"; },
         "looks/hunters.json: tiers[2].material: expected one of plain, wood, crystal, glowing"},
        {"hunters.json", [](json& j) { j["tiers"] = json::array(); },
         "looks/hunters.json: tiers: expected 1 to 32 entries"},
        {"hunters.json", [](json& j) { j["hair"][4]["style"] = "beehive"; },
         "looks/hunters.json: hair[4].style: expected one of bald, buzz, ponytail, bun, mohawk, long, curly, "
         "spiky, "
         "braids, afro, sidePart, hood, bowl, messy, pigtails, sweptBack, bob, headband"},
        {"hunters.json", [](json& j) { j["faces"][1]["skin"] = 5; },
         "looks/hunters.json: faces[1].skin: expected a whole number from 0 to 4"},
        {"hunters.json", [](json& j) { j["faces"][1]["scar"] = 1; },
         "looks/hunters.json: faces[1].scar: expected true or false"},
        {"hunters.json", [](json& j) { j["outline"]["big"] = 1e30; },
         "looks/hunters.json: outline.big: expected a number from 0 to 20"},
        {"hunters.json", [](json& j) { j["plainLooks"]["mage"] = "2,0,0"; },
         "looks/hunters.json: plainLooks.mage: expected fourteen whole numbers joined by commas"},
        {"hunters.json", [](json& j) { j.erase("palette"); },
         "looks/hunters.json: palette: expected an object"},
        {"monsters.json", [](json& j) { j["growth"]["height"]["perLevel"] = 5000; },
         "looks/monsters.json: growth.height.perLevel: expected a number from -1000 to 1000"},
        {"monsters.json", [](json& j) { j["growth"]["height"]["perLevel"] = -120; },
         "looks/monsters.json: growth.height: fully grown, the value leaves 10 to 1000"},
        {"monsters.json", [](json& j) { j["growth"]["grownAtLevel"] = 0; },
         "looks/monsters.json: growth.grownAtLevel: expected a whole number from 1 to 1000"},
        {"monsters.json", [](json& j) { j["bodies"]["beast"].erase("headOutline"); },
         "looks/monsters.json: bodies.beast.headOutline: expected an object"},
        {"monsters.json", [](json& j) { j["bodies"]["blob"]["outline"]["spline"][2] = json::array({80}); },
         "looks/monsters.json: bodies.blob.outline.spline[2]: expected [x, y] from -1000 to 1000"},
        {"monsters.json", [](json& j) { j["bodies"].erase("drake"); },
         "looks/monsters.json: bodies.drake: expected an object"},
        {"monsters.json", [](json& j) { j["palette"]["pupil"] = 7; },
         "looks/monsters.json: palette.pupil: expected #rrggbb or #rrggbbaa"},
        {"monsters.json", [](json& j) { j["shading"]["light"] = "bright"; },
         "looks/monsters.json: shading.light: expected a number"},
        {"effects.json", [](json& j) { j["spells"][1]["id"] = "fire"; },
         "looks/effects.json: spells[1].id: \"fire\" is listed twice"},
        {"effects.json", [](json& j) { j["spells"][0]["motes"]["colors"][2] = "red"; },
         "looks/effects.json: spells[0].motes.colors[2]: expected #rrggbb or #rrggbbaa"},
        {"effects.json", [](json& j) { j["spells"][2]["motes"]["sizeMax"] = 1; },
         "looks/effects.json: spells[2].motes.sizeMax: smaller than sizeMin"},
        {"effects.json", [](json& j) { j["spells"][0]["speed"] = 0; },
         "looks/effects.json: spells[0].speed: expected a number from 1 to 100000"},
        {"effects.json",
         [](json& j) {
             // Both numbers are acceptable sizes by themselves, and it is their order that is
             // refused, because a pair runs from low to high.
             j["bursts"][3]["layers"][1]["size"] = json::array({16, 9});
         },
         "looks/effects.json: bursts[3].layers[1].size: the second number is below the first"},
        {"effects.json",
         [](json& j) {
             // The 0 is valid, so the path ends in speed[1] and names just the half of the pair
             // that is wrong.
             j["bursts"][0]["layers"][0]["speed"] = json::array({0, "fast"});
         },
         "looks/effects.json: bursts[0].layers[0].speed[1]: expected a number from 0 to 10000"},
        {"effects.json", [](json& j) { j["bursts"][0]["layers"][0]["shape"] = "cube"; },
         "looks/effects.json: bursts[0].layers[0].shape: expected one of circle, star, spark"},
        {"spirits.json", [](json& j) { j["spirits"][3]["id"] = "moss"; },
         "looks/spirits.json: spirits[3].id: \"moss\" is given twice"},
        {"spirits.json", [](json& j) { j["spirits"][1]["family"] = "cube"; },
         "looks/spirits.json: spirits[1].family: expected one of wisp, orb, leaf, moth, cap, crystal"},
        {"spirits.json", [](json& j) { j["spirits"][2]["features"][0] = "tusks"; },
         "looks/spirits.json: spirits[2].features[0].feature: expected one of ears, antlers, horns, wings, "
         "tail, "
         "sprout, crown, halo, cheeks, petals, flame"},
        {"spirits.json", [](json& j) { j["spirits"][0]["body"] = "green"; },
         "looks/spirits.json: spirits[0].body: expected #rrggbb or #rrggbbaa"},
        {"spirits.json", [](json& j) { j["spirits"][5]["size"] = 500; },
         "looks/spirits.json: spirits[5].size: expected a number from 20 to 120"},
        {"spirits.json",
         [](json& j) {
             // 90 lies beyond the 60 points allowed around the anchor. The message names the
             // wobble as a whole, not max or its first number.
             j["spirits"][4]["wobble"]["max"] = json::array({90, 0});
         },
         "looks/spirits.json: spirits[4].wobble: expected bounds within 60 points of the anchor"},
        {"spirits.json", [](json& j) { j["spirits"][6]["idle"].erase("seconds"); },
         "looks/spirits.json: spirits[6].idle.seconds: missing"},
    };
    for (const BadFile& c : cases) {
        // Adds the expected message to any failure in this pass, which tells the cases apart,
        // since they share the same lines.
        SCOPED_TRACE(c.message);
        // A fresh copy for each case, so every document carries one fault only.
        json doc = ShippedContent(std::string("looks/") + c.file);
        std::string error;
        // The untouched file has to read first, otherwise the failure below could come from
        // something other than the edit. As an ASSERT it ends the whole test, not just this case.
        ASSERT_TRUE(Read(c.file, doc, error)) << error;
        c.spoil(doc);
        EXPECT_FALSE(Read(c.file, doc, error));
        // Whole messages are compared, so rewording one in a reader means changing it in the table
        // as well.
        EXPECT_EQ(error, c.message);
    }
}

// An empty array is valid JSON but has no fields to look up. Only the start of the message is
// pinned, the file name followed by a colon, so the rest may be worded freely.
TEST(LookData, TheWholeFileMustBeAnObject) {
    for (const char* file : {"monsters.json", "hunters.json", "effects.json", "spirits.json"}) {
        std::string error;
        EXPECT_FALSE(Read(file, json::array(), error));
        EXPECT_EQ(error.rfind(std::string("looks/") + file + ": ", 0), 0u) << error;
    }
}

// A copy of the content folder with one look file spoilt: the game does not start.
class BootWithLooks : public ::testing::Test {
  protected:
    // The folder name depends only on the test seed and can come up again, so leftovers of a run
    // that never reached TearDown are cleared first. Removing a folder that does not exist is not
    // an error. The copy has to be recursive, or the looks folder inside would be left out.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lairkeep-looks-boot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(dir);
        fs::copy(LAIRKEEP_CONTENT_DIR, dir, fs::copy_options::recursive);
    }
    // GoogleTest calls this after a failed assertion too, so a failing test does not leave its
    // copy behind.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(BootWithLooks, ABadLookFileStopsTheBootWithItsMessage) {
    json hunters = ShippedContent("looks/hunters.json");
    hunters["tiers"][3]["metal"] = "steel";
    // Opening the file empties it first. The unnamed stream is closed at the end of this
    // statement, so the spoilt text is fully written before BootGame reads it.
    std::ofstream(dir / "looks" / "hunters.json") << hunters.dump();
    TestDriver d;
    std::string error;
    EXPECT_FALSE(BootGame(d.Ctx(), dir.string(), GameSceneOptions{}, error));
    // The reader's message has to come through BootGame unchanged, with nothing put before or
    // after it.
    EXPECT_EQ(error, "looks/hunters.json: tiers[3].metal: expected #rrggbb or #rrggbbaa");
    // The context's own book must not be marked as loaded after a refusal.
    EXPECT_FALSE(d.Ctx().Statics<LookBook>().loaded);
}

TEST_F(BootWithLooks, AMissingLookFileStopsTheBoot) {
    // Only this one file goes, so the other look files can still be read and the message has to
    // single out the missing one.
    fs::remove(dir / "looks" / "effects.json");
    TestDriver d;
    std::string error;
    EXPECT_FALSE(BootGame(d.Ctx(), dir.string(), GameSceneOptions{}, error));
    // The text is searched for anywhere in the message, so words around it, such as a folder path,
    // do not break the test.
    EXPECT_NE(error.find("looks/effects.json: cannot be read"), std::string::npos) << error;
}

}  // namespace
}  // namespace lk
