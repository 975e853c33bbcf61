/*
 * Checks that the shipped tutorial file reads, and that the reader refuses faulty ones with a
 * message naming the file and the field. The faulty files are small JSON texts, nearly all built
 * by withAction around a single stage, and Known tells the reader which names the game has
 * receivers for. One good text built in the same way ends the test, to show that the frame itself
 * is not what is refused.
 */
#include "game/Bindings.h"
#include "game/tutorial/TutorialData.h"
#include "game/tutorial/TutorialScene.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

bool Known(const std::string& name) {
    return Bindings::Game().Has(name);
}

TEST(TutorialContent, TheShippedFileReads) {
    TutorialContent c;
    std::string error;
    ASSERT_TRUE(LoadTutorialContent(LAIRKEEP_CONTENT_DIR, c, error)) << error;
    // The board reports three stages: the first merge, the celebration, a fighter placed.
    EXPECT_EQ(c.stages.size(), 3u);
    EXPECT_FALSE(c.highlights.empty());
    EXPECT_FALSE(c.hideDuringTutorial.empty());
}

TEST(TutorialContent, FaultsNameTheFileAndField) {
    // The %s is only a marker that withAction replaces with the actions; nothing here goes through
    // printf.
    const std::string stage = R"("stages": [{"name": "s", "onTutorialBegin": [%s]}])";
    // The extra text goes before the stages key, so it must end with its own comma, as spot does.
    // An empty action leaves the stage with an empty list, for faults that lie outside the stages.
    auto withAction = [&](const std::string& action, const std::string& extra = "") {
        std::string text = stage;
        text.replace(text.find("%s"), 2, action);
        return "{" + extra + text + "}";
    };
    const std::string spot =
        R"("highlights": [{"highlightID": "a", "target": "Canvas", "targetRadius": 0.1}],)";
    struct Case {
        std::string json, field;
    };
    // An id must name a highlight of the same file: spot declares only a, so showing b is a fault
    // at the id.
    const Case cases[] = {
        {"{}", "stages"},
        {withAction(R"({"call": "Nobody.Listens"})"), "stages[0].onTutorialBegin[0].call"},
        {withAction(R"({"call": "UIFogTest.ShowHighlight", "id": "b"})", spot),
         "stages[0].onTutorialBegin[0].id"},
        {withAction(R"({"call": "HandHint.Show", "from": "Canvas"})"), "stages[0].onTutorialBegin[0].to"},
        {withAction(R"({"call": "TutorialHint.Show", "text": "", "y": 100})"),
         "stages[0].onTutorialBegin[0].text"},
        {withAction(R"({"call": "TutorialHint.Show", "text": ")" + std::string(200, 'x') + R"(", "y": 100})"),
         "stages[0].onTutorialBegin[0].text"},
        {withAction(R"({"call": "TutorialHint.Show", "text": "Hi", "y": -5})"),
         "stages[0].onTutorialBegin[0].y"},
        {withAction("", R"("highlights": [{"highlightID": "a", "target": "Canvas", "targetRadius": 0}],)"),
         "highlights[0].targetRadius"},
        {withAction("", R"("highlights": [{"highlightID": "a", "target": "Canvas", "targetRadius": 0.1},
                                          {"highlightID": "a", "target": "Canvas", "targetRadius": 0.1}],)"),
         "highlights[1].highlightID"},
        {withAction("", R"("highlights": [{"highlightID": "a", "target": "Canvas", "targetRadius": 0.1,
                                           "highlightType": "Camera"}],)"),
         "highlights[0].highlightType"},
        {withAction("", R"("fog": {"focusSpeed": -1},)"), "fog.focusSpeed"},
        {withAction("", R"("hideDuringTutorial": [3],)"), "hideDuringTutorial[0]"},
    };
    for (const Case& c : cases) {
        // With exceptions off, a text that is not JSON parses to a discarded value; the check
        // after it keeps a slip in a case from passing as a refusal by the reader.
        const nlohmann::json root = nlohmann::json::parse(c.json, nullptr, false);
        ASSERT_FALSE(root.is_discarded()) << c.json;
        TutorialContent out;
        std::string error;
        EXPECT_FALSE(ReadTutorialContent(root, out, error, Known)) << c.json;
        EXPECT_NE(error.find("tutorial.json: " + c.field), std::string::npos) << error;
    }
    // A good one, for contrast: a game receiver with its value, and the tutorial's own calls.
    const nlohmann::json good =
        nlohmann::json::parse(withAction(R"({"call": "GameManager.SetSpawnPaused", "value": 1},
                      {"call": "UIFogTest.ShowHighlight", "id": "a"}, {"call": "UIFogTest.Hide"})",
                                         spot),
                              nullptr, false);
    TutorialContent out;
    std::string error;
    ASSERT_TRUE(ReadTutorialContent(good, out, error, Known)) << error;
    ASSERT_EQ(out.stages[0].onTutorialBegin.size(), 3u);
    EXPECT_FLOAT_EQ(out.stages[0].onTutorialBegin[0].value, 1);
}

}  // namespace
}  // namespace lk
