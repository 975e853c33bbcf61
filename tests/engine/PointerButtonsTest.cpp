// The mouse's other buttons: routed with their button, never taken for the primary one.
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

struct Recorder : Component, IBeginDragHandler, IDragHandler, IEndDragHandler, IPointerClickHandler {
    std::vector<int> begins, drags, ends, clicks;
    void OnBeginDrag(PointerEvent& e) override { begins.push_back(e.button); }
    void OnDrag(PointerEvent& e) override { drags.push_back(e.button); }
    void OnEndDrag(PointerEvent& e) override { ends.push_back(e.button); }
    void OnPointerClick(PointerEvent& e) override { clicks.push_back(e.button); }
};

Node* Box(TestDriver& d, const std::string& name, Vec2 at) {
    Node* n = d.Ctx().GetScene().CreateNode(name);
    n->position = at;
    n->size = {200, 200};
    n->AddComponent<Image>();
    return n;
}

TEST(PointerButtons, EachPressCarriesItsButtonFromPressToRelease) {
    TestDriver d;
    auto* r = Box(d, "Pad", {300, 300})->AddComponent<Recorder>();
    d.ClickAt({300, 300}, PointerButton::Secondary);
    d.DragFromTo({280, 300}, {340, 320}, 4, PointerButton::Middle);
    d.DragFromTo({280, 300}, {340, 320}, 4);
    EXPECT_EQ(r->clicks, (std::vector<int>{PointerButton::Secondary}));
    EXPECT_EQ(r->begins, (std::vector<int>{PointerButton::Middle, PointerButton::Primary}));
    EXPECT_EQ(r->ends, (std::vector<int>{PointerButton::Middle, PointerButton::Primary}));
    // A release of another button does not end the press.
    d.PressAt({300, 300}, PointerButton::Secondary);
    d.ReleaseAt({300, 300}, PointerButton::Primary);
    EXPECT_TRUE(d.Ctx().Input().PointerHeld());
    d.ReleaseAt({300, 300}, PointerButton::Secondary);
    EXPECT_FALSE(d.Ctx().Input().PointerHeld());
}

TEST(PointerButtons, AButtonOfTheGameAnswersThePrimaryButtonOnly) {
    TestDriver d;
    Node* n = Box(d, "Go", {300, 300});
    auto* b = n->AddComponent<Button>();
    int clicks = 0;
    b->onClick.Subscribe([&] { ++clicks; });
    d.ClickAt({300, 300}, PointerButton::Secondary);
    d.ClickAt({300, 300}, PointerButton::Middle);
    EXPECT_EQ(clicks, 0);
    d.ClickAt({300, 300});
    EXPECT_EQ(clicks, 1);
}

TEST(PointerButtons, PressesAndReleasesOfTheFrameAreKnownByButton) {
    TestDriver d;
    InputSystem& in = d.Ctx().Input();
    in.PointerDown({10, 10}, PointerButton::Secondary);
    d.Step(1);
    EXPECT_TRUE(in.GetButtonDown(PointerButton::Secondary));
    EXPECT_FALSE(in.GetButtonDown(PointerButton::Primary));
    in.PointerUp({10, 10}, PointerButton::Secondary);
    d.Step(1);
    EXPECT_FALSE(in.GetButtonDown(PointerButton::Secondary));
    EXPECT_TRUE(in.GetButtonUp(PointerButton::Secondary));
    d.Step(1);
    EXPECT_FALSE(in.GetButtonUp(PointerButton::Secondary));
    EXPECT_FALSE(in.otherButtons) << "the game's screens take the primary button only";
}

// A tap (a move and a press at one point in one frame) raycasts once, unless a handler ran in
// between: then the press sees the scene as that handler left it.
struct Dodger : Component, IPointerEnterHandler {
    Node* moveAway = nullptr;
    void OnPointerEnter(PointerEvent&) override {
        if (moveAway) moveAway->position = {900, 900};
    }
};
struct Presses : Component, IPointerDownHandler {
    int downs = 0;
    void OnPointerDown(PointerEvent&) override { ++downs; }
};

TEST(PointerButtons, APressAfterAMoveSeesWhatTheHoverChanged) {
    TestDriver d;
    Node* under = Box(d, "Under", {300, 300});
    auto* dodger = under->AddComponent<Dodger>();
    auto* underPresses = under->AddComponent<Presses>();
    Node* top = Box(d, "Top", {300, 300});
    top->SetParent(under);  // hovering it enters the one below too
    top->position = {};
    auto* topPresses = top->AddComponent<Presses>();
    // Plain tap: the press lands on the top box.
    d.Ctx().Input().PointerMove({300, 300});
    d.Ctx().Input().PointerDown({300, 300});
    d.Step(1);
    d.Ctx().Input().PointerUp({300, 300});
    d.Step(1);
    EXPECT_EQ(topPresses->downs, 1);
    // Now hovering in moves the top box away: the press must go to the one left under the pointer.
    d.Ctx().Input().PointerMove({10, 10});
    d.Step(1);
    dodger->moveAway = top;
    d.Ctx().Input().PointerMove({300, 300});
    d.Ctx().Input().PointerDown({300, 300});
    d.Step(1);
    EXPECT_EQ(topPresses->downs, 1);
    EXPECT_EQ(underPresses->downs, 1);
}

// The raycast passes by subtrees with nothing to press; one that gains a graphic, by a component
// added deep down or a pressable node moved in, is looked into again.
TEST(PointerButtons, ASubtreeThatGainsAGraphicIsHitAgain) {
    TestDriver d;
    GameContext& ctx = d.Ctx();
    Node* holder = ctx.GetScene().CreateNode("Holder");
    holder->position = {300, 300};
    Node* deep = holder->AddChild("Mid")->AddChild("Deep");
    deep->size = {100, 100};
    auto names = [&] {
        std::vector<std::string> out;
        for (auto& h : Raycast(ctx, {300, 300})) out.push_back(h.node->name);
        return out;
    };
    EXPECT_TRUE(names().empty());
    deep->AddComponent<Image>();
    EXPECT_EQ(names(), (std::vector<std::string>{"Deep"}));

    Node* other = ctx.GetScene().CreateNode("Other");
    other->position = {300, 300};
    Node* pad = Box(d, "Pad", {900, 900});
    EXPECT_EQ(names(), (std::vector<std::string>{"Deep"}));
    pad->SetParent(other->AddChild("Empty"));
    pad->position = {};
    EXPECT_EQ(names(), (std::vector<std::string>{"Pad", "Deep"}));
}

}  // namespace
}  // namespace lk
