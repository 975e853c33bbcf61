#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "presentation/transitions/TransitionAnimationCurve.h"
#include "presentation/transitions/TransitionAnimationForwardBackward.h"
#include "presentation/transitions/TransitionCanvasGroupFade.h"
#include "presentation/transitions/TransitionClip.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lk {
namespace {

enum class Kind { Fade, Curve, Clip };

// One interface object with one transition, counting what it raises.
class Transitions : public ::testing::Test {
  protected:
    BaseTransition* Make(Kind kind, float startAlpha = 0) {
        node = d.Ctx().GetScene().CreateNode("Panel");
        group = node->AddComponent<Group>();
        group->alpha = startAlpha;
        switch (kind) {
            case Kind::Fade:
                fade = node->AddComponent<TransitionCanvasGroupFade>();
                fade->canvasGroup = group;
                t = fade;
                break;
            case Kind::Curve:
                curve = node->AddComponent<TransitionAnimationCurve>();
                curve->valueUpdatedEvent.Subscribe([this](float v) { values.push_back(v); });
                t = curve;
                break;
            case Kind::Clip:
                clip = node->AddComponent<TransitionClip>();
                clip->length = 0.5f;
                clip->sample = [this](float x) { samples.push_back(x); };
                animation = node->AddComponent<TransitionAnimationForwardBackward>();
                animation->animationComponent = clip;
                t = animation;
                break;
        }
        t->screenTransitionInStartEvent.Subscribe([this] { ++inStart; });
        t->screenTransitionInCompleteEvent.Subscribe([this] { ++inComplete; });
        t->screenTransitionOutStartEvent.Subscribe([this] { ++outStart; });
        t->screenTransitionOutCompleteEvent.Subscribe([this] { ++outComplete; });
        return t;
    }
    std::function<void()> Count(int& n) {
        return [&n] { ++n; };
    }
    // Frames until the transition has nothing left to do (at most two seconds).
    int Settle() {
        int frames = 0;
        while (t->Transitioning() && frames < 120) {
            d.Step(1);
            ++frames;
        }
        return frames;
    }

    TestDriver d{3};
    Node* node = nullptr;
    Group* group = nullptr;
    BaseTransition* t = nullptr;
    TransitionCanvasGroupFade* fade = nullptr;
    TransitionAnimationCurve* curve = nullptr;
    TransitionAnimationForwardBackward* animation = nullptr;
    TransitionClip* clip = nullptr;
    std::vector<float> values, samples;
    int inStart = 0, inComplete = 0, outStart = 0, outComplete = 0;
};

TEST_F(Transitions, AFadeInAtTheDefaultSpeedArrivesAfterAThirdOfASecondAndCompletesOnThatFrame) {
    Make(Kind::Fade, 0);
    EXPECT_FLOAT_EQ(fade->transitionSpeed, 3);
    int done = 0;
    float alphaWhenDone = -1;
    int frameDone = -1, frame = 0;
    fade->TransitionIn(false, [&] {
        ++done;
        alphaWhenDone = group->alpha;
        frameDone = frame;
    });
    EXPECT_EQ(inStart, 1);
    EXPECT_TRUE(group->interactable);  // it takes presses from the start
    float before = 0;
    while (frameDone < 0 && frame < 60) {
        before = group->alpha;
        ++frame;
        d.Step(1);
    }
    EXPECT_NEAR(frameDone, 20, 1);  // 1/3 s of 60 frames
    EXPECT_FLOAT_EQ(alphaWhenDone, 1);
    EXPECT_LT(before, 1);  // not a frame early
    EXPECT_EQ(inComplete, 1);
    d.Step(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(inComplete, 1);
}

// The instant starts, kind by kind: which notifications come, where the object ends, and that
// a caller's completion runs exactly once whichever way the kind finishes.
TEST_F(Transitions, InstantStartsOfEachKind) {
    struct Case {
        const char* name;
        Kind kind;
        bool in;
        int inComplete, outComplete;
        bool shownAfter;
    };
    const Case cases[] = {
        // A fade neither raises its complete notification nor hides the object when instant.
        {"fade in", Kind::Fade, true, 0, 0, true},
        {"fade out", Kind::Fade, false, 0, 0, true},
        // A curve finishes at once through its own completion.
        {"curve in", Kind::Curve, true, 1, 0, true},
        {"curve out", Kind::Curve, false, 0, 1, false},
        // A clip jumps to its end; nothing waited on it, so nothing completes.
        {"clip in", Kind::Clip, true, 0, 0, true},
        {"clip out", Kind::Clip, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inStart = inComplete = outStart = outComplete = 0;
        values.clear();
        samples.clear();
        Make(c.kind, c.in ? 0.0f : 1.0f);
        t->disableObjectOnFullyOut = true;
        int done = 0;
        if (c.in)
            t->TransitionIn(true, Count(done));
        else
            t->TransitionOut(true, Count(done));
        d.Step(30);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(inStart, c.in ? 1 : 0);
        EXPECT_EQ(outStart, c.in ? 0 : 1);
        EXPECT_EQ(inComplete, c.inComplete);
        EXPECT_EQ(outComplete, c.outComplete);
        EXPECT_EQ(node->ActiveSelf(), c.shownAfter);
        EXPECT_FALSE(t->Transitioning());
        if (c.kind == Kind::Fade) {
            EXPECT_FLOAT_EQ(group->alpha, c.in ? 1.0f : 0.0f);
            EXPECT_EQ(group->interactable, c.in);
            EXPECT_EQ(group->blocksRaycasts, c.in);
        }
        if (c.kind == Kind::Curve) {
            EXPECT_EQ(values, (std::vector<float>{c.in ? 1.0f : 0.0f}));
        }
        if (c.kind == Kind::Clip) {
            EXPECT_EQ(samples, (std::vector<float>{c.in ? 1.0f : 0.0f}));
        }
        node->Destroy();
        d.Step(1);
    }
}

TEST_F(Transitions, AnInstantCurveOutRaisesTheValueAtItsStartTimesTheMultiplierOnceThenHides) {
    Make(Kind::Curve);
    curve->transitionCurve.keys = {{0.5f, 2, Ease::Linear}, {2, 5, Ease::OutQuad}};
    curve->valueMultiplier = 3;
    t->disableObjectOnFullyOut = true;
    int done = 0;
    curve->TransitionOut(true, Count(done));
    EXPECT_EQ(values, (std::vector<float>{6}));
    EXPECT_FLOAT_EQ(curve->currentCurveTime, 0.5f);
    EXPECT_FALSE(node->ActiveSelf());
    EXPECT_EQ(outComplete, 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(curve->Enabled());  // no work per frame once it has finished
    EXPECT_FALSE(curve->hasCalledTransition);
}

TEST_F(Transitions, ACurveRunsAtItsSpeedAndCompletesOnce) {
    Make(Kind::Curve);
    EXPECT_FALSE(curve->Enabled());  // off until a transition starts
    curve->transitionSpeed = 2;
    int done = 0;
    curve->TransitionIn(false, Count(done));
    EXPECT_TRUE(curve->Enabled());
    const int frames = Settle();
    EXPECT_NEAR(frames, 30, 1);  // a curve one unit long at two units a second
    EXPECT_FLOAT_EQ(curve->currentCurveTime, curve->EndTime());
    for (size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]);
    EXPECT_FLOAT_EQ(values.back(), 1);
    EXPECT_EQ(inComplete, 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(curve->Enabled());
}

// A new request replaces the one under way: the earlier direction's completion never runs, of
// any kind; the later one's runs once.
TEST_F(Transitions, AReversalCancelsTheEarlierCompletion) {
    for (Kind kind : {Kind::Fade, Kind::Curve, Kind::Clip}) {
        SCOPED_TRACE(static_cast<int>(kind));
        inStart = inComplete = outStart = outComplete = 0;
        Make(kind, 0);
        t->disableObjectOnFullyOut = true;
        int first = 0, second = 0, third = 0;
        t->TransitionIn(false, Count(first));
        d.Step(5);
        ASSERT_TRUE(t->Transitioning());
        t->TransitionOut(false, Count(second));
        if (kind == Kind::Clip) {
            EXPECT_FLOAT_EQ(clip->speed, -1);  // played backwards from where it is
            EXPECT_EQ(animation->WaitingCallbacks(), 1u);
        }
        Settle();
        d.Step(2);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(inComplete, 0);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(outComplete, 1);
        EXPECT_FALSE(node->ActiveSelf());
        // The dropped completion does not linger until the next arrival in its direction.
        t->TransitionIn(false, Count(third));
        Settle();
        d.Step(2);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(third, 1);
        EXPECT_EQ(inComplete, 1);
        node->Destroy();
        d.Step(1);
    }
}

TEST_F(Transitions, AClipPlaysForwardsInAndBackwardsOut) {
    Make(Kind::Clip);
    animation->TransitionIn(false);
    EXPECT_TRUE(animation->isTransitioning);
    EXPECT_NEAR(Settle(), 30, 1);  // a half-second clip
    EXPECT_FLOAT_EQ(clip->normalizedTime, 1);
    EXPECT_EQ(inComplete, 1);
    for (size_t i = 1; i < samples.size(); ++i) EXPECT_GE(samples[i], samples[i - 1]);
    samples.clear();
    animation->TransitionOut(false);
    Settle();
    EXPECT_FLOAT_EQ(clip->normalizedTime, 0);
    for (size_t i = 1; i < samples.size(); ++i) EXPECT_LE(samples[i], samples[i - 1]);
    EXPECT_EQ(outComplete, 1);
    EXPECT_EQ(animation->WaitingCallbacks(), 0u);
}

// A fade asked for the opacity it already has changes nothing: it completes at once rather than
// waiting for an arrival that never comes.
TEST_F(Transitions, AFadeThatChangesNothingCompletesAtOnce) {
    Make(Kind::Fade, 1);
    int done = 0;
    fade->TransitionIn(false, Count(done));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(inComplete, 1);
    EXPECT_TRUE(fade->transitionedFullyInAction.empty());
    fade->UpdateAlpha(0);
    fade->TransitionOut(false, Count(done));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(outComplete, 1);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
}

// A fade out keeps the group taking presses until it arrives; then it lets them through.
TEST_F(Transitions, AFadeOutLetsPressesThroughOnlyOnceFullyOut) {
    Make(Kind::Fade, 0);
    fade->TransitionIn(true);
    fade->TransitionOut(false);
    int frames = 0;
    while (group->blocksRaycasts && frames < 60) {
        EXPECT_TRUE(group->interactable);
        EXPECT_GT(group->alpha, 0);
        d.Step(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 20, 1);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    fade->MakeInteractable(true);
    EXPECT_TRUE(group->interactable && group->blocksRaycasts);
    fade->UpdateAlpha(2);
    EXPECT_FLOAT_EQ(group->alpha, 1);
}

// With disableObjectOnFullyOut, a hidden object is shown before anyone hears the start.
TEST_F(Transitions, ATransitionInShowsAHiddenObjectBeforeItsStartNotification) {
    for (Kind kind : {Kind::Fade, Kind::Curve, Kind::Clip}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Make(kind, 0);
        t->disableObjectOnFullyOut = true;
        node->SetActive(false);
        bool shownAtStart = false;
        t->screenTransitionInStartEvent.Subscribe([&] { shownAtStart = node->ActiveSelf(); });
        t->EventFriendlyTransitionIn();
        EXPECT_TRUE(shownAtStart);
        Settle();
        t->EventFriendlyTransition(false);
        Settle();
        d.Step(1);
        EXPECT_FALSE(node->ActiveSelf());
        t->EventFriendlyTransitionInInstant();
        EXPECT_TRUE(node->ActiveSelf());
        t->EventFriendlyTransitionOutInstant();
        node->Destroy();
        d.Step(1);
    }
}

}  // namespace
}  // namespace lk
