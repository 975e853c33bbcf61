/*
 * Tests cheat codes from the hash upward: SHA-256 itself, the folding of typed text, the loading
 * of the code list, and the component that validates, runs and saves codes. An entry keeps a salt
 * and a digest instead of the code, so typed text is folded and hashed before it can match. Used
 * codes are remembered by id and saved as one text separated by commas. That format explains
 * several of the loader's rules tested here.
 */
#include "ShippedContent.h"
#include "engine/core/Sha256.h"
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/Bindings.h"
#include "game/rewards/CheatCodes.h"
#include "game/rewards/CodeData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lk {
namespace {

using nlohmann::json;
using Err = CheatCodes::CodeError;

TEST(CodesHash, Sha256KnownAnswers) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // This message is 56 bytes long, so its padding no longer fits in the first 64-byte block and
    // a second one is hashed.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // Runs over many blocks, but checks only the length: 32 bytes written as 64 hex digits.
    EXPECT_EQ(Sha256Hex(std::string(1000, 'a')).size(), 64u);
    // 55 and 56 bytes: the padding takes one block or two.
    EXPECT_NE(Sha256Hex(std::string(55, 'x')), Sha256Hex(std::string(56, 'x')));
    // The text fills one block exactly, so the padding takes a whole block of its own.
    EXPECT_EQ(Sha256Hex(std::string(64, 'a')),
              "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
}

TEST(CodesFold, TrimmedAndLowerCase) {
    struct Case {
        const char* typed;
        const char* folded;
    };
    // Blanks are cut at the ends and kept between words, and a text of blanks alone becomes empty.
    // Only plain ASCII letters are lowered: the É stays a capital while the letters after it
    // change.
    for (const Case& c : std::vector<Case>{{"  DraGon  ", "dragon"},
                                           {"\tGEMS\n", "gems"},
                                           {"two words", "two words"},
                                           {"   ", ""},
                                           {"ÉCLAIR", "Éclair"}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FoldCode(c.typed), c.folded);
    }
}

TEST(CodesContent, ShippedCodesLoadWithoutAnyPlainCode) {
    CodeContent c;
    std::string error;
    // Asks the game's real binding table, so a shipped code whose action is not bound fails to
    // load.
    auto known = [](const std::string& n) { return Bindings::Game().Has(n); };
#ifndef NDEBUG
    const bool debugBuild = true;  // only a debug build binds the developer commands
#else
    const bool debugBuild = false;
#endif
    // The last argument lets developer entries in. It has to follow the build, because their
    // actions are unknown to a release build.
    ASSERT_TRUE(ReadCodeContent(ShippedContent("codes.json"), c, error, known, debugBuild)) << error;
    int rewards = 0;
    for (const CodeEntry& e : c.codes) rewards += !e.dev;
    EXPECT_GE(rewards, 3);
    // A release build knows no developer command.
    CodeContent release;
    ASSERT_TRUE(ReadCodeContent(ShippedContent("codes.json"), release, error, known, false)) << error;
    for (const CodeEntry& e : release.codes) EXPECT_FALSE(e.dev) << e.id;
    // Equal counts show that the release load drops the developer entries and nothing else.
    EXPECT_EQ(static_cast<int>(release.codes.size()), rewards);
}

TEST(CodesContent, BadFilesNameTheField) {
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* error;
    };
    // A comma in an id would split it in two when the saved list is read back. The salt
    // "abcdefgh," is longer than the refused "abc", so the comma is what condemns it. For a
    // repeated id the second entry is blamed, not the first.
    const std::vector<Case> cases = {
        {"an id with a comma", [](json& j) { j["codes"][0]["id"] = "a,b"; }, "codes[0].id"},
        {"a salt with a comma", [](json& j) { j["codes"][0]["salt"] = "abcdefgh,"; }, "codes[0].salt"},
        {"a short salt", [](json& j) { j["codes"][0]["salt"] = "abc"; }, "codes[0].salt"},
        {"a code in the clear", [](json& j) { j["codes"][0]["hash"] = "lairkeep"; }, "codes[0].hash"},
        {"an unknown receiver", [](json& j) { j["codes"][0]["action"] = "Bank.Pay"; }, "codes[0].action"},
        {"an id twice", [](json& j) { j["codes"][1]["id"] = j["codes"][0]["id"]; }, "codes[1].id"},
        {"no rounds", [](json& j) { j.erase("rounds"); }, "rounds"},
        {"too many rounds", [](json& j) { j["rounds"] = 1000000; }, "rounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json j = ShippedContent("codes.json");
        c.spoil(j);
        CodeContent out;
        std::string error;
        EXPECT_FALSE(ReadCodeContent(
            j, out, error, [](const std::string& n) { return Bindings::Game().Has(n); }, true));
        // Looks for the field anywhere in the message, so what stands before it is left open.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Codes made for the test: one for one use, one reusable.
class CodesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        d.Ctx().playSound = [this](const std::string& key, float) { sounds.push_back(key); };
        codes = d.Ctx().GetScene().CreateNode("Codes")->AddComponent<CheatCodes>();
        // Must equal the rounds used in Entry below, or no typed code would ever match its digest.
        codes->rounds = 3;
        codes->cheatCodes = {Entry("once", "Forest-Gift", false), Entry("again", "ever green", true)};
        // Records the id in place of running the action, so the made-up "Test.Run" needs no
        // receiver.
        codes->runTrigger = [this](const CodeEntry& e) { ran.push_back(e.id); };
        d.Step(1);
    }
    // Folds the plain code before hashing it. "Forest-Gift" is therefore stored as the digest of
    // "forest-gift" and matches in whatever case it is typed.
    static CodeEntry Entry(const std::string& id, const std::string& plain, bool reuse) {
        CodeEntry e;
        e.id = id;
        e.salt = "salt-of-" + id;
        e.hash = HashCode(e.salt, FoldCode(plain), 3);
        e.reuseable = reuse;
        e.action = "Test.Run";
        return e;
    }
    TestDriver d;
    CheatCodes* codes = nullptr;
    std::vector<std::string> sounds, ran;
};

TEST_F(CodesFixture, ValidationTable) {
    // The list holds ids, not the codes as typed.
    codes->usedCodes = {"once"};
    struct Case {
        std::string typed;
        Err error;
    };
    // Text that folds to nothing counts as no code at all. A used code is reported as used in any
    // spelling that folds alike, while "evergreen" is invalid because the blank inside "ever
    // green" counts.
    const std::vector<Case> cases = {
        {"", Err::NoCode},
        {"   ", Err::NoCode},
        {"forest-gift", Err::CodeUsed},
        {"  FOREST-GIFT ", Err::CodeUsed},
        {"Ever Green", Err::NoError},
        {"evergreen", Err::InvalidCode},
        {"ever green,", Err::InvalidCode},
        {std::string(40, 'a'), Err::InvalidCode},
        {codes->cheatCodes[0].hash, Err::InvalidCode},  // the digest is not the code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(codes->ValidateCode(c.typed), c.error);
    }
}

// The second submission differs only in case, folds to the same code and is refused, so "once"
// runs a single time. The reusable code runs at each of its three submissions and never enters the
// used list, which leaves "once" alone in the save.
TEST_F(CodesFixture, OneTimeCodesWorkOnceAndReusableOnesAlways) {
    codes->currentCode = "forest-gift";
    codes->Submit();
    codes->currentCode = "FOREST-GIFT";
    codes->Submit();
    for (int i = 0; i < 3; ++i) {
        codes->currentCode = "ever green";
        codes->Submit();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"once", "again", "again", "again"}));
    EXPECT_EQ(codes->usedCodes, (std::vector<std::string>{"once"}));
    SaveDictionary saved;
    codes->Save(saved);
    EXPECT_EQ(std::get<std::string>(saved["cheatCodes"]), "once");
}

TEST_F(CodesFixture, UsedCodesSurviveARestartAndOldSavesOfPlainCodesCount) {
    // The old save holds a plain code, which is recognised and turned into its id "once". The
    // empty piece between the two commas is dropped, and the unknown "someOldId" is kept as it
    // stands.
    SaveDictionary old{{"cheatCodes", std::string("Forest-Gift,,someOldId")}, {"devMode", 0}};
    codes->Load(SaveDataWrapper(&old));
    EXPECT_EQ(codes->usedCodes, (std::vector<std::string>{"once", "someOldId"}));
    EXPECT_EQ(codes->ValidateCode("forest-gift"), Err::CodeUsed);
    SaveDictionary none;
    // Loading a save without the key must empty the list, or the codes of the previous game would
    // stay used.
    codes->Load(SaveDataWrapper(&none));
    EXPECT_TRUE(codes->usedCodes.empty());
}

TEST_F(CodesFixture, DevModeIsSavedOnlyByDebugBuilds) {
    SaveDictionary on{{"devMode", 1}};
    codes->Load(SaveDataWrapper(&on));
    SaveDictionary saved;
    codes->Save(saved);
#ifndef NDEBUG
    EXPECT_TRUE(CheatCodes::Shared(d.Ctx()).devMode);
    // Reading the value as int32_t also checks the stored type, since std::get throws on another
    // one.
    EXPECT_EQ(std::get<int32_t>(saved["devMode"]), 1);
#else
    EXPECT_FALSE(CheatCodes::Shared(d.Ctx()).devMode);
    // A release build leaves the key out altogether; it does not write a 0.
    EXPECT_EQ(saved.count("devMode"), 0u);
#endif
}

}  // namespace
}  // namespace lk
