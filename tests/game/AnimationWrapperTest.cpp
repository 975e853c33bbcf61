/*
 * Drives AnimationWrapper and Healthbar frame by frame through a TestDriver. The wrapper starts
 * clips on a Figure by combat state, reads its state back from the clip that is playing, and
 * queues a state that arrives during an attack; handlers get the clip's events and the wrapper's
 * own OnDeath. The health bar is followed from one change of value through glide and fade.
 */
#include "engine/anim/Skeleton.h"
#include "engine/headless/TestDriver.h"
#include "engine/ui/Widgets.h"
#include "game/combat/AnimationWrapper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lk {
namespace {

// A rig with the five combat animations, each half a second, the attack landing halfway.
std::shared_ptr<SkeletonData> Rig() {
    auto d = std::make_shared<SkeletonData>();
    d->bones.push_back(Bone{});
    for (const char* name : {"idle", "walk", "attack", "hit", "death"}) {
        Animation a;
        a.name = name;
        a.duration = 0.5f;
        // Only idle and walk repeat. The other three come to an end, which is what lets the queue
        // move on.
        a.loop = std::string(name) == "idle" || std::string(name) == "walk";
        if (std::string(name) == "attack") a.AddEvent(0.25f, "OnDamaging");
        d->animations.push_back(a);
    }
    d->Prepare();
    return d;
}

class Wrapper : public ::testing::Test {
  protected:
    void SetUp() override {
        Node* n = d.Ctx().GetScene().CreateNode("fig");
        fig = n->AddComponent<Figure>();
        fig->SetData(Rig());
        w = n->AddComponent<AnimationWrapper>();
        w->figure = fig;
        // The names are given by position, so their order must match the profile's fields.
        w->profile = {"idle", "death", "walk", "attack", "hit"};
        w->AddEventHandler([this](const std::string& e) { events.push_back(e); });
        d.Step(1);
    }
    TestDriver d{4};
    Figure* fig = nullptr;
    AnimationWrapper* w = nullptr;
    std::vector<std::string> events;
};

TEST_F(Wrapper, StatesFollowTheAnimationPlaying) {
    EXPECT_EQ(w->CurrentState(), CombatState::Active);
    w->PlayState(CombatState::Entering);
    EXPECT_EQ(w->CurrentState(), CombatState::Entering);
    w->profile.walkAnimName = "stroll";  // the figure now plays a name the profile doesn't know
    // A clip name that matches no entry of the profile reads as Dead.
    EXPECT_EQ(w->CurrentState(), CombatState::Dead);
}

TEST_F(Wrapper, AHitDuringAnAttackWaitsItsTurn) {
    w->PlayState(CombatState::Attacking);
    w->PlayState(CombatState::Hit);
    w->PlayState(CombatState::Hit);  // already queued: once is enough
    EXPECT_EQ(w->CurrentState(), CombatState::Attacking);
    EXPECT_EQ(w->playbackQueue.size(), 1u);
    // Slightly more than one clip of 0.5 s, so the attack has ended and the hit has begun but not
    // finished.
    d.Advance(0.55f);
    EXPECT_EQ(w->CurrentState(), CombatState::Hit);
    EXPECT_EQ(events, (std::vector<std::string>{"OnDamaging"}));
    d.Advance(0.55f);
    EXPECT_EQ(w->CurrentState(), CombatState::Active);  // back to idle when the queue is empty
}

TEST_F(Wrapper, DeathClearsWhatWasQueuedAndEndsWithOnDeath) {
    w->PlayState(CombatState::Attacking);
    w->PlayState(CombatState::Hit);
    w->PlayState(CombatState::Dead);
    // Death throws out the queued hit but doesn't cut the attack short: it waits as the only
    // entry.
    EXPECT_EQ(w->playbackQueue.size(), 1u);
    EXPECT_EQ(w->playbackQueue.front(), CombatState::Dead);
    d.Advance(0.55f);
    EXPECT_EQ(w->CurrentState(), CombatState::Dead);
    d.Advance(0.55f);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "OnDeath");
}

TEST(Healthbars, GlideAndHideThemselves) {
    TestDriver d{1};
    Node* root = d.Ctx().GetScene().CreateNode("root");
    Healthbar* bar = Healthbar::Create(root, {0, 0}, 100, colors::White, true);
    d.Step(1);
    // The bar stays invisible until its value changes.
    EXPECT_FLOAT_EQ(bar->Shown(), 0);
    bar->SetValue(0.25f);
    d.Advance(0.6f);
    EXPECT_FLOAT_EQ(bar->Shown(), 1);
    // Each frame closes 4/60 of the gap: after 36 frames about 8% of it is left.
    EXPECT_NEAR(bar->slider->Value(), 0.25f + 0.75f * std::pow(1 - 4.0f / 60, 36), 0.01f);
    // About 6.1 s after the change the bar is partly faded; by 7.3 s it is gone.
    d.Advance(5.5f);
    EXPECT_LT(bar->Shown(), 1);
    d.Advance(1.2f);
    EXPECT_FLOAT_EQ(bar->Shown(), 0);
}

}  // namespace
}  // namespace lk
