/*
 * Checks the order in which backgrounds follow one another, the slide between two of them, and the
 * scrolling of their layers. The manager holds a queue of indices: a change takes the front one,
 * and an empty queue is refilled with each background once, not starting with the one on show. Two
 * pictures carry a change, the main one moving out while the second moves in over it, and at the
 * end the main picture takes over the new look. The queue can be saved as text and restored. A
 * separate parallax component shifts the layers of both pictures.
 */
#include "engine/headless/TestDriver.h"
#include "presentation/BackgroundManager.h"
#include "engine/ui/AmbientTick.h"
#include "presentation/ParallaxBackground.h"
#include "presentation/backdrops/BackdropView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace lk {
namespace {

// A manager with `count` plain backgrounds and its two pictures, scrolled by one parallax.
class Backgrounds : public ::testing::Test {
  protected:
    void Build(int count) {
        d.Ctx().log.AddSink(sink);
        Node* strip = d.Ctx().GetScene().CreateNode("Strip");
        // Inactive until the backgrounds, pictures and parallax are all connected, so that no
        // component becomes active with half its fields set.
        strip->SetActive(false);
        auto picture = [strip](const char* name) {
            auto* v = strip->AddChild(name)->AddComponent<BackdropView>();
            // The slide distance is an eighth of this width, so 800 gives a round 100.
            v->width = 800;
            return v;
        };
        manager = strip->AddComponent<BackgroundManager>();
        for (int i = 0; i < count; ++i) {
            BackdropLook look;
            look.name = "bg" + std::to_string(i);
            look.layers.resize(3);
            manager->allBackgrounds.push_back(look);
        }
        manager->mainImage = picture("Main");
        manager->secondImage = picture("Second");
        parallax = strip->AddComponent<ParallaxBackground>();
        parallax->backgrounds = {manager->mainImage, manager->secondImage};
        strip->SetActive(true);
    }
    // The background the main picture shows.
    int Shown() const {
        // Looks are compared by address, not by content. The picture points into allBackgrounds,
        // so that vector must not grow after Build, or the pointers would be left behind.
        for (size_t i = 0; i < manager->allBackgrounds.size(); ++i)
            if (manager->mainImage->Look() == &manager->allBackgrounds[i]) return static_cast<int>(i);
        return -1;
    }
    // Each background once, in any order, not starting with `avoid`.
    void ExpectFullQueueAvoiding(int avoid) {
        std::vector<int> q(manager->upcoming.begin(), manager->upcoming.end());
        // Returns from this helper when the sizes differ. As Build makes at least one background,
        // front below is then never called on an empty queue.
        ASSERT_EQ(q.size(), manager->allBackgrounds.size());
        EXPECT_NE(q.front(), avoid);
        std::sort(q.begin(), q.end());
        for (size_t i = 0; i < q.size(); ++i) EXPECT_EQ(q[i], static_cast<int>(i));
    }
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    TestDriver d{3};
    BackgroundManager* manager = nullptr;
    ParallaxBackground* parallax = nullptr;
};

TEST_F(Backgrounds, ARefillNeverStartsWithTheOneShownAndShowsEachOnce) {
    Build(4);
    for (int round = 0; round < 200; ++round) {
        // An empty text is valid and leaves the queue empty. The refill is made by the first skip
        // below, and four skips use it up exactly.
        manager->Restore(2, "");
        std::set<int> seen;
        int last = 2;
        for (int change = 0; change < 4; ++change) {
            const int next = manager->SkipToNextBackground();
            EXPECT_NE(next, last) << "round " << round;
            seen.insert(next);
            last = next;
        }
        EXPECT_EQ(seen.size(), 4u) << "round " << round;
        EXPECT_TRUE(manager->upcoming.empty());
    }
    // Every other background starts a refill now and then.
    std::set<int> starts;
    for (int i = 0; i < 200; ++i) {
        // Comparing the whole set of first entries shows two things at once: 2 is never drawn, and
        // the choice among the other three is not stuck on one.
        manager->NewQueue(2);
        starts.insert(manager->upcoming.front());
    }
    EXPECT_EQ(starts, (std::set<int>{0, 1, 3}));
    // The next queue follows on from the last of this one without a repeat.
    manager->Restore(1, "0,3,2");
    for (int i = 0; i < 3; ++i) manager->SkipToNextBackground();
    EXPECT_EQ(manager->currentIndex, 2);
    EXPECT_NE(manager->SkipToNextBackground(), 2);
}

TEST_F(Backgrounds, ASavedQueueIsShownInOrderThenRefilled) {
    Build(4);
    manager->Restore(0, "3,1");
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(manager->QueueText(), "3,1");
    EXPECT_EQ(manager->NextBackground(), 3);
    // A change takes one second, so 1.1 s lets it finish and the main picture take over the new
    // look.
    d.Advance(1.1f);
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(manager->NextBackground(), 1);
    d.Advance(1.1f);
    EXPECT_EQ(Shown(), 1);
    EXPECT_TRUE(manager->upcoming.empty());
    EXPECT_EQ(manager->QueueText(), "");
    const int refilled = manager->NextBackground();
    EXPECT_NE(refilled, 1);
    // A refill holds all four, and the change that caused it has already taken one.
    EXPECT_EQ(manager->upcoming.size(), 3u);
    EXPECT_EQ(sink->Count(LogLevel::Warning), 0u);
}

// One bad entry drops the whole text: 3,4 is refused although 3 is valid. Entries must be plain
// whole numbers from 0 to 3 without spaces, gaps or repeats, so a trailing comma counts as an
// empty entry. Unlike an empty text, a dropped one is replaced by a full queue at once.
TEST_F(Backgrounds, ABrokenSavedQueueIsDroppedForAFreshOne) {
    Build(4);
    struct Case {
        const char* queue;
        const char* why;
    };
    const Case bad[] = {
        {"9", "not one of the 4"}, {"3,4", "not one of the 4"},     {"-1", "not one of the 4"},
        {"1,1", "comes twice"},    {"2,0,2", "comes twice"},        {"x", "not a number"},
        {"1,,2", "not a number"},  {"1,2,", "not a number"},        {" 1", "not a number"},
        {"1.5", "not a number"},   {"99999999999", "not a number"},
    };
    for (const Case& c : bad) {
        sink->lines.clear();
        manager->Restore(1, c.queue);
        EXPECT_EQ(Shown(), 1) << c.queue;
        ExpectFullQueueAvoiding(1);
        EXPECT_TRUE(sink->Contains(c.why, LogLevel::Warning)) << c.queue;
        EXPECT_TRUE(sink->Contains("is dropped", LogLevel::Warning)) << c.queue;
    }
    // A short queue is kept as it stands and not filled up, and it may contain the background that
    // is on show, as 3,1 does here.
    const Case good[] = {{"", ""}, {"3,1", ""}, {"0,1,2,3", ""}, {"2", ""}};
    for (const Case& c : good) {
        sink->lines.clear();
        manager->Restore(1, c.queue);
        EXPECT_EQ(manager->QueueText(), c.queue);
        EXPECT_EQ(sink->Count(LogLevel::Warning), 0u) << c.queue;
    }
    // A background the game does not have shows the first one, and says so.
    sink->lines.clear();
    manager->Restore(7, "1");
    EXPECT_EQ(manager->currentIndex, 0);
    EXPECT_EQ(Shown(), 0);
    // Only the index is replaced. The queue was valid, so it is kept.
    EXPECT_EQ(manager->QueueText(), "1");
    EXPECT_TRUE(sink->Contains("background 7", LogLevel::Warning));
}

// With a single background the rule against repeats cannot be kept, so a refill has to give 0
// again instead of searching for another.
TEST_F(Backgrounds, OneBackgroundFollowsItself) {
    Build(1);
    manager->ResetToStart();
    EXPECT_EQ(manager->QueueText(), "0");
    EXPECT_EQ(manager->NextBackground(), 0);
    EXPECT_EQ(manager->SkipToNextBackground(), 0);
}

TEST_F(Backgrounds, AChangeSlidesTheOldOneOutAndTheNewOneInAlongTheCurve) {
    Build(4);
    manager->Restore(0, "2");
    d.Step(1);
    ASSERT_EQ(manager->NextBackground(), 2);
    EXPECT_TRUE(manager->Changing());
    // The index changes as soon as the change begins, while the main picture still shows the old
    // look.
    EXPECT_EQ(manager->currentIndex, 2);
    EXPECT_EQ(manager->secondImage->Look(), &manager->allBackgrounds[2]);
    EXPECT_EQ(Shown(), 0);  // the old one stays under it until the end
    const float w = 800;
    // At half way the eased value is 0.5: the old picture stands at -50, the new one at 50 and
    // half opaque. At the start these are 0, 100 and fully transparent.
    auto expectAt = [&](float f) {
        const float c = Evaluate(manager->transitionCurve, f);
        EXPECT_NEAR(manager->mainImage->GetNode().position.x, -w / 8 * c, 0.01f) << f;
        EXPECT_NEAR(manager->secondImage->GetNode().position.x, w / 8 * (1 - c), 0.01f) << f;
        EXPECT_NEAR(manager->secondImage->tint.a, c, 1e-4f) << f;
    };
    expectAt(0);
    d.Step(1);  // each frame shows where the change was, then moves it on
    expectAt(0);
    d.Step(15);
    expectAt(15 / 60.0f);
    d.Step(15);
    expectAt(0.5f);
    EXPECT_NEAR(manager->mainImage->GetNode().position.x, -w / 16, 0.01f);
    // That makes 60 frames since the change began. The first one showed 0, so this one shows
    // 59/60, and the end comes with frame 61.
    d.Step(29);
    expectAt(59 / 60.0f);
    EXPECT_TRUE(manager->Changing());
    d.Step(1);
    EXPECT_FALSE(manager->Changing());
    EXPECT_EQ(Shown(), 2);
    EXPECT_FLOAT_EQ(manager->mainImage->GetNode().position.x, 0);
    EXPECT_FALSE(manager->secondImage->GetNode().ActiveSelf());
}

// A change asked for during another does not wait: the main picture jumps to 1 and the slide to 2
// begins. A skip goes further and drops the running slide, so 3 is shown with no transition.
TEST_F(Backgrounds, ASecondChangeFinishesTheFirstAndASkipShowsAtOnce) {
    Build(4);
    manager->Restore(0, "1,2,3");
    manager->NextBackground();
    d.Step(20);
    EXPECT_EQ(manager->NextBackground(), 2);
    EXPECT_EQ(Shown(), 1);  // the first change ended where it was going
    EXPECT_EQ(manager->secondImage->Look(), &manager->allBackgrounds[2]);
    EXPECT_EQ(manager->SkipToNextBackground(), 3);
    EXPECT_FALSE(manager->Changing());
    EXPECT_EQ(Shown(), 3);
    EXPECT_FALSE(manager->secondImage->GetNode().ActiveSelf());
    manager->ResetToStart();
    EXPECT_EQ(Shown(), 0);
    ExpectFullQueueAvoiding(0);
}

TEST_F(Backgrounds, FartherLayersScrollSlower) {
    Build(2);
    parallax->scrollSpeed = 0.25f;
    d.Step(60);
    // A quarter of a width per second over 60 steps of 1/60 s. Each farther layer moves 0.875
    // times as far as the one before: 0.25, about 0.219 and about 0.191.
    EXPECT_NEAR(parallax->offset, 0.25, 1e-4);
    // The pictures take the shifts on the ambient ticks: these are the offset's at the last one.
    parallax->Apply();
    // A reference, so the later checks see the live shifts. The state to compare against needs a
    // real copy, which is held.
    const auto& shifts = manager->mainImage->layerOffsets;
    ASSERT_EQ(shifts.size(), 3u);
    EXPECT_NEAR(shifts[0], 0.25, 1e-4);
    EXPECT_NEAR(shifts[1], 0.25 * 0.875, 1e-4);
    EXPECT_NEAR(shifts[2], 0.25 * 0.875 * 0.875, 1e-4);
    // Between two ticks the pictures stay put; each tick moves them on by the steps since.
    const std::vector<float> held = shifts;
    // Steps left to the next tick. On a tick the remainder is 0 and this gives a full tick length,
    // so it is at least 1 and the step count below cannot become negative.
    const int64_t untilTick = kStepsPerAmbientTick - d.Ctx().time.frameCount % kStepsPerAmbientTick;
    d.Step(static_cast<int>(untilTick) - 1);
    EXPECT_EQ(shifts, held);
    d.Step(1);
    EXPECT_NEAR(shifts[0], 0.25 + 0.25 / 60 * untilTick, 1e-4);
    // The picture coming in scrolls with the one going out.
    manager->NextBackground();
    d.Step(1);
    EXPECT_EQ(manager->secondImage->layerOffsets, shifts);
    // Shifts wrap round a whole width, and hours of play keep them smooth.
    parallax->offset = 3600.0 * 24 * 30;
    parallax->Apply();
    for (float s : shifts) {
        EXPECT_GE(s, 0);
        EXPECT_LT(s, 1);
    }
    const float before = shifts[2];
    const int64_t next = kStepsPerAmbientTick - d.Ctx().time.frameCount % kStepsPerAmbientTick;
    d.Step(static_cast<int>(next));
    EXPECT_NEAR(shifts[2], before + 0.25 / 60 * next * 0.875 * 0.875, 1e-4);
}

}  // namespace
}  // namespace lk
