#include "app/WebRun.h"
#include "engine/ui/Widgets.h"
#include "tests/scene/BoardFixture.h"

#include <string>

namespace lk {
namespace {

// What the browser test reads of the game: the board's levels and the places it then touches.
using WebTestStateTest = BoardFixture;

const nlohmann::json* FindButton(const nlohmann::json& state, const std::string& text) {
    for (const auto& b : state["buttons"])
        if (b["text"] == text) return &b;
    return nullptr;
}

TEST_F(WebTestStateTest, TheBoardIsListedSlotBySlotWhereItIsDrawn) {
    Board({2, -1, 2});
    const nlohmann::json state = WebTestState(d.Ctx(), nlohmann::json{{"merges", 0}});
    EXPECT_EQ(state["summary"]["merges"], 0);
    ASSERT_EQ(state["slots"].size(), gm->mergeSlots.size());
    EXPECT_EQ(state["slots"][0]["level"], 2);
    EXPECT_EQ(state["slots"][1]["level"], -1);
    EXPECT_EQ(state["slots"][2]["level"], 2);
    EXPECT_EQ(state["slots"][3]["level"], -1);
    // A drag between the places listed is a merge, as the browser test does it with a finger.
    const auto& from = state["slots"][0];
    const auto& to = state["slots"][2];
    d.DragFromTo({from["x"].get<float>(), from["y"].get<float>()},
                 {to["x"].get<float>(), to["y"].get<float>()});
    const nlohmann::json after = WebTestState(d.Ctx(), {});
    EXPECT_EQ(after["slots"][0]["level"], -1);
    EXPECT_EQ(after["slots"][2]["level"], 3);
    EXPECT_EQ(after["screen"]["scale"], d.Ctx().screen.scale);
}

TEST_F(WebTestStateTest, AListedButtonIsPressedWhereItIsListed) {
    const nlohmann::json state = WebTestState(d.Ctx(), {});
    const nlohmann::json* power = FindButton(state, "Power");
    ASSERT_NE(power, nullptr) << state["buttons"].dump();
    std::vector<Button*> buttons;
    for (const auto& root : d.Ctx().GetScene().Root().Children())
        root->GetComponentsInChildren<Button>(buttons, false);
    Button* pressed = nullptr;
    for (Button* b : buttons) {
        const Vec2 p = b->GetNode().WorldPosition();
        if (p.x == (*power)["x"].get<float>() && p.y == (*power)["y"].get<float>()) pressed = b;
    }
    ASSERT_NE(pressed, nullptr);
    const int clicks = pressed->clickCount;
    d.ClickAt({(*power)["x"].get<float>(), (*power)["y"].get<float>()});
    EXPECT_EQ(pressed->clickCount, clicks + 1);
    // A button that is not on screen now is not listed.
    pressed->GetNode().SetActive(false);
    EXPECT_EQ(FindButton(WebTestState(d.Ctx(), {}), "Power"), nullptr);
}

}  // namespace
}  // namespace lk
