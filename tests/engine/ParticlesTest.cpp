#include "engine/anim/Particles.h"
#include "engine/headless/TestDriver.h"
#include "engine/scene/GameContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace lk {
namespace {

TEST(ParticleBurst, BurstThatFlewOutStartsAgainOnPlayOrLoop) {
    // A burst with nothing in flight stops being updated; whatever starts it again must wake it.
    struct Case {
        const char* name;
        std::function<void(ParticleBurst&)> start;
    };
    const Case cases[] = {{"Play", [](ParticleBurst& b) { b.Play(); }},
                          {"SetLoop", [](ParticleBurst& b) { b.SetLoop(true); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver d{1};
        auto* b = d.Ctx().GetScene().CreateNode("b")->AddComponent<ParticleBurst>();
        b->burstCount = 5;
        b->lifetime = 0.5f;
        b->Play();
        d.Step(60);  // flown out, and asleep since
        ASSERT_FALSE(b->IsPlaying());
        c.start(*b);
        d.Step(12);
        EXPECT_TRUE(b->IsPlaying());
        d.Step(60);  // a burst keeps flying and fades; a loop keeps emitting
        EXPECT_EQ(b->IsPlaying(), b->Loops());
    }
}

}  // namespace
}  // namespace lk
