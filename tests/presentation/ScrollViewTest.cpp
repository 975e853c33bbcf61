/*
 * Drives a ScrollView with simulated fingers and wheel notches, frame by frame, and checks its
 * layout, movement and clipping. The fixture's rows have round sizes and no gaps, so expected
 * offsets can be worked out by hand. Y grows downwards; Offset() is the distance scrolled from the
 * top, while NormalizedPosition() runs from 1 at the top to 0 at the bottom.
 */
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"
#include "presentation/ScrollView.h"

#include <gtest/gtest.h>

#include <vector>

namespace lk {
namespace {

// Ten rows of 200 (plus gaps) in a window 600 high: 1400 of content beyond what fits.
class Scrolling : public ::testing::Test {
  protected:
    void SetUp() override {
        Node* canvas = ctx.GetScene().CreateNode("Canvas");
        list = ScrollView::Create(canvas, "List", {540, 960}, {800, 600});
        list->spacing = 0;
        list->paddingTop = list->paddingBottom = 0;
        for (int i = 0; i < 10; ++i) {
            Node* row = list->content->AddChild("Row" + std::to_string(i));
            row->size = {780, 200};
            row->AddComponent<Image>();
        }
        // Subscribing before Rebuild() lets the first test show that laying out the list raises no
        // value change.
        list->onValueChanged.Subscribe([this](float v) { values.push_back(v); });
        list->Rebuild();
        d.Step(1);
    }
    TestDriver d{4};
    GameContext& ctx = d.Ctx();
    ScrollView* list = nullptr;
    std::vector<float> values;
};

TEST_F(Scrolling, StartsAtTheTopWithRowsStacked) {
    EXPECT_FLOAT_EQ(list->ContentHeight(), 2000);
    EXPECT_FLOAT_EQ(list->MaxOffset(), 1400);
    EXPECT_FLOAT_EQ(list->NormalizedPosition(), 1);
    // Row 0's top edge is the window's top edge.
    Node* row0 = list->content->Child(0);
    EXPECT_FLOAT_EQ(row0->WorldPosition().y - 100, 960 - 300);
    EXPECT_TRUE(values.empty());
}

TEST_F(Scrolling, DragMovesTheListWithTheFingerThenGlidesAndSlows) {
    d.PressAt({540, 1100});
    for (int i = 1; i <= 10; ++i) d.MoveTo({540, 1100 - 30.0f * i});
    EXPECT_NEAR(list->Offset(), 300, 0.01);
    EXPECT_GT(list->Velocity(), 0);
    d.ReleaseAt({540, 800});
    float atRelease = list->Offset();
    d.Step(10);
    float glided = list->Offset();
    EXPECT_GT(glided, atRelease);
    // The velocity has to reach exactly 0, not just become small, or the list would creep during
    // the 30 frames compared below.
    d.Step(300);
    EXPECT_EQ(list->Velocity(), 0);
    float rest = list->Offset();
    d.Step(30);
    EXPECT_EQ(list->Offset(), rest);
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(values.back(), list->NormalizedPosition());
    EXPECT_LT(values.back(), 1);
}

TEST_F(Scrolling, NeverRunsPastEitherEnd) {
    // The finger travels 3000 pixels against 1400 of scroll range, so the offset must be held at
    // the end.
    d.DragFromTo({540, 1200}, {540, 1200 - 3000}, 30);
    d.Step(120);
    EXPECT_FLOAT_EQ(list->Offset(), 1400);
    EXPECT_FLOAT_EQ(list->NormalizedPosition(), 0);
    d.DragFromTo({540, 700}, {540, 700 + 3000}, 30);
    d.Step(120);
    EXPECT_FLOAT_EQ(list->Offset(), 0);
    EXPECT_FLOAT_EQ(list->NormalizedPosition(), 1);
}

TEST_F(Scrolling, WheelScrollsByNotches) {
    ctx.Input().Scroll({540, 960}, -2);  // towards the bottom
    d.Step(1);
    EXPECT_FLOAT_EQ(list->Offset(), 2 * list->scrollSensitivity);
    ctx.Input().Scroll({540, 960}, 10);
    d.Step(1);
    EXPECT_FLOAT_EQ(list->Offset(), 0);
}

TEST_F(Scrolling, RowsWhollyOutOfViewAreNeitherDrawnNorHit) {
    Node* row2 = list->content->Child(2);
    Node* row3 = list->content->Child(3);
    // Row 2 spans 400 to 600 and just fits the window's 600; row 3 starts at 600, so none of it
    // shows.
    EXPECT_GT(EffectiveAlpha(*row2), 0);
    EXPECT_EQ(EffectiveAlpha(*row3), 0);
    // Row 3 sits right below the window, where the press goes through to nothing of the list.
    auto hits = Raycast(ctx, row3->WorldPosition());
    for (auto& h : hits) EXPECT_NE(h.node, row3);
    list->EnsureVisible(row3);
    // Row 3 ends at 800, so 800 - 600 = 200 is the least scroll that shows it whole; row 0, from 0
    // to 200, is then just out.
    EXPECT_FLOAT_EQ(list->Offset(), 200);
    EXPECT_GT(EffectiveAlpha(*row3), 0);
    EXPECT_EQ(EffectiveAlpha(*list->content->Child(0)), 0);
}

TEST_F(Scrolling, HiddenRowsCloseTheGap) {
    list->content->Child(0)->SetActive(false);
    d.Step(1);
    EXPECT_FLOAT_EQ(list->ContentHeight(), 1800);
    // A row's position is its centre, so the row that moves up to the top sits at 200 / 2 = 100.
    EXPECT_FLOAT_EQ(list->content->Child(1)->position.y, 100);
}

TEST_F(Scrolling, ContentThatFitsDoesNotMove) {
    // Rows 0 to 2 remain, 600 high in a window of 600. With no range to scroll, the normalized
    // position must still read 1.
    for (int i = 9; i >= 3; --i) list->content->Child(i)->SetActive(false);
    d.Step(1);
    EXPECT_FLOAT_EQ(list->MaxOffset(), 0);
    d.DragFromTo({540, 1100}, {540, 800}, 10);
    d.Step(30);
    EXPECT_FLOAT_EQ(list->Offset(), 0);
    EXPECT_FLOAT_EQ(list->NormalizedPosition(), 1);
}

}  // namespace
}  // namespace lk
