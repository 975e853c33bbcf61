#include "engine/anim/Tween.h"
#include "engine/headless/TestDriver.h"
#include "engine/run/Frame.h"
#include "engine/run/MainThreadQueue.h"
#include "engine/run/Routine.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/ObjectFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>

namespace lk {
namespace {

struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void Say(const std::string& s) {
        if (log) log->push_back(tag + ":" + s);
    }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update(float) override { Say("Update"); }
    void LateUpdate(float) override { Say("LateUpdate"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

struct Host : Component {};

class SceneRun : public ::testing::Test {
  protected:
    std::vector<std::string> log;  // outlives the driver: components write to it while torn down
    TestDriver d{3};
    GameContext& ctx = d.Ctx();
    Node* Make(const std::string& name, Node* parent = nullptr) {
        return ctx.GetScene().CreateNode(name, parent);
    }
};

TEST_F(SceneRun, LifeCycleOrder) {
    Node* n = Make("a");
    auto* r = n->AddComponent<Recorder>();
    r->log = &log;  // set after Awake/OnEnable ran, so start listening from here
    d.Step(1);
    n->SetActive(false);
    n->SetActive(true);
    n->Destroy();
    d.Step(1);
    std::vector<std::string> want{"Start",  "Update",     "LateUpdate", "OnDisable", "OnEnable",
                                  "Update", "LateUpdate", "OnDisable",  "OnDestroy"};
    for (auto& w : want) w = ":" + w;
    EXPECT_EQ(log, want);
}

TEST_F(SceneRun, InactiveObjectAwakensWhenFirstActivated) {
    Node* parent = Make("p");
    parent->SetActive(false);
    Node* child = Make("c", parent);
    // Construct with the log already set: components built in place.
    struct Early : Recorder {
        explicit Early(std::vector<std::string>* l) { log = l; }
    };
    child->AddComponent<Early>(&log);
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{":Awake", ":OnEnable"}));
}

TEST_F(SceneRun, FindFirstSeesInactiveObjectsInOrder) {
    Node* a = Make("a");
    Node* b = Make("b", a);
    b->SetActive(false);
    auto* hb = b->AddComponent<Host>();
    Node* c = Make("c");
    auto* hc = c->AddComponent<Host>();
    EXPECT_EQ(ObjectFinder::FindFirst<Host>(ctx), hb);
    EXPECT_EQ(ObjectFinder::FindAll<Host>(ctx), (std::vector<Host*>{hb, hc}));
    EXPECT_EQ(ctx.Instance<Host>(), hb);
    b->Destroy();
    d.Step(1);
    EXPECT_EQ(ctx.Instance<Host>(), hc);  // the remembered one died: look again
}

// A type found nowhere is remembered as absent, and found again the moment one is attached,
// wherever it hangs (under a persistent root, a derived type, a node queued for destruction).
TEST_F(SceneRun, AbsentTypeIsFoundOnceOneIsAttached) {
    struct Derived : Host {};
    struct Other : Component {};
    Node* a = Make("a");
    EXPECT_EQ(ObjectFinder::FindFirst<Host>(ctx), nullptr);
    EXPECT_EQ(ctx.Instance<Host>(), nullptr);
    a->AddComponent<Other>();  // not one: still absent
    EXPECT_EQ(ObjectFinder::FindFirst<Host>(ctx), nullptr);
    auto* h = Make("b", a)->AddComponent<Derived>();
    EXPECT_EQ(ObjectFinder::FindFirst<Host>(ctx), h);
    EXPECT_EQ(ctx.Instance<Host>(), h);

    // One kept across scene loads is skipped by a plain look but not taken for absent.
    Node* keep = Make("keep");
    keep->persistent = true;
    a->Destroy();
    d.Step(1);
    auto* kept = Make("k", keep)->AddComponent<Host>();
    EXPECT_EQ(ObjectFinder::FindFirst<Host>(ctx), nullptr);
    keep->persistent = false;
    EXPECT_EQ(ObjectFinder::FindFirst<Host>(ctx), kept);
}

// The running list of a kind finds what a walk of the scene finds, in the walk's order, however
// the tree is built, reordered, moved, kept across loads or taken down.
TEST_F(SceneRun, TrackedLookupsFindWhatAWalkFinds) {
    struct Derived : Host {};
    struct Other : Component {};
    Node* early = Make("early");
    early->AddComponent<Host>();  // there before the first tracked look
    std::vector<std::pair<Node*, std::weak_ptr<void>>> nodes{{early, early->AliveToken()}};
    std::mt19937 rng(7);
    auto pick = [&]() -> Node* {
        for (int tries = 0; tries < 8 && !nodes.empty(); ++tries) {
            auto& [n, alive] = nodes[rng() % nodes.size()];
            if (!alive.expired() && !n->IsDestroyed()) return n;
        }
        return nullptr;
    };
    auto forget = [&] {
        nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](auto& n) { return n.second.expired(); }),
                    nodes.end());
    };
    auto add = [&](Node* n) { nodes.push_back({n, n->AliveToken()}); };
    size_t most = 0;
    for (int step = 0; step < 1500; ++step) {
        Node* n = pick();
        switch (rng() % 9) {
            case 0:
            case 1:
                add(Make("n", rng() % 3 == 0 ? nullptr : n));
                break;
            case 2:
                if (n) n->AddComponent<Host>();
                break;
            case 3:
                if (n) rng() % 2 ? (void)n->AddComponent<Derived>() : (void)n->AddComponent<Other>();
                break;
            case 4:
                if (Node* to = pick(); n && to) n->SetParent(rng() % 4 == 0 ? nullptr : to);
                break;
            case 5:
                if (n) n->SetSiblingIndex(static_cast<int>(rng() % 4));
                break;
            case 6:
                if (n && rng() % 3 == 0) n->Destroy();  // queued: skipped until the frame ends
                break;
            case 7:
                if (n && !n->Parent()->Parent()) n->persistent = !n->persistent;
                break;
            default:
                if (n) n->SetActive(!n->ActiveSelf());
                break;
        }
        if (step % 50 == 49) {
            d.Step(1);
            forget();
        }
        const std::vector<Host*> walked = ObjectFinder::FindAll<Host>(ctx);
        ASSERT_EQ(ObjectFinder::FindAllTracked<Host>(ctx), walked) << "step " << step;
        ASSERT_EQ(ObjectFinder::FindAllTracked<Host>(ctx, true), ObjectFinder::FindAll<Host>(ctx, true))
            << "step " << step;
        most = std::max(most, walked.size());
    }
    EXPECT_GT(most, 20u);  // the scene did grow a good number of them
    ctx.GetScene().Clear();
    EXPECT_TRUE(ObjectFinder::FindAllTracked<Host>(ctx, true).empty());
}

TEST_F(SceneRun, WorldTransformsAndReparenting) {
    Node* a = Make("a");
    a->position = {100, 100};
    a->scale = {2, 2};
    Node* b = Make("b", a);
    b->position = {10, 0};
    EXPECT_EQ(b->WorldPosition(), (Vec2{120, 100}));
    Node* c = Make("c");
    b->SetParent(c, true);
    EXPECT_NEAR(b->WorldPosition().x, 120, 1e-3);
    EXPECT_NEAR(b->scale.x, 2, 1e-4);
    b->size = {10, 10};
    EXPECT_TRUE(b->ContainsWorldPoint({120 + 9, 100}));  // scaled by 2: half-width 10
    EXPECT_FALSE(b->ContainsWorldPoint({120 + 11, 100}));
}

// Asleep until told there is work; says when it ran.
struct Sleeper : Component {
    std::vector<std::string>* log = nullptr;
    int work = 0;
    void Give(int n) {
        work += n;
        WakeUpdates();
    }
    void Update(float) override {
        if (work == 0) return SleepUpdates();
        --work;
        log->push_back("ran " + std::to_string(Ctx().time.frameCount));
    }
};

// Hands work to a sleeper in one chosen frame.
struct Waker : Component {
    Sleeper* target = nullptr;
    int64_t frame = 0;
    void Update(float) override {
        if (Ctx().time.frameCount == frame) target->Give(1);
    }
};

TEST_F(SceneRun, SleepingComponentWakesInTheFrameOrderOfOneThatNeverSlept) {
    // A sleeper woken by a component before it in the order runs in that frame; woken by one
    // after it, in the next, as it would have run had it been called every frame.
    struct Case {
        const char* name;
        bool wakerFirst;
        int64_t late;  // frames after the waking one
    };
    for (const Case& c : {Case{"waker before", true, 0}, Case{"waker after", false, 1}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        ctx.GetScene().Clear();
        Waker* w = c.wakerFirst ? Make("w")->AddComponent<Waker>() : nullptr;
        auto* s = Make("s")->AddComponent<Sleeper>();
        s->log = &log;
        if (!w) w = Make("w")->AddComponent<Waker>();
        w->target = s;
        w->frame = d.Ctx().time.frameCount + 5;
        d.Step(10);
        EXPECT_EQ(log, std::vector<std::string>{"ran " + std::to_string(w->frame + c.late)});
    }
}

TEST_F(SceneRun, SleepingComponentSurvivesDeactivationAndDestruction) {
    Node* n = Make("s");
    auto* s = n->AddComponent<Sleeper>();
    s->log = &log;
    d.Step(2);  // asleep now
    n->SetActive(false);
    s->Give(1);  // woken while inactive: nothing runs until the node is back
    d.Step(2);
    EXPECT_TRUE(log.empty());
    n->SetActive(true);
    d.Step(1);
    EXPECT_EQ(log.size(), 1u);
    d.Step(2);  // asleep again, then gone: the lists forget it
    n->Destroy();
    d.Step(1);
    for (int i = 0; i < 200; ++i) {  // enough holes to close the lists up
        Node* f = Make("filler");
        f->AddComponent<Host>();
        f->Destroy();
    }
    d.Step(1);
    EXPECT_EQ(log.size(), 1u);
}

TEST(NodeMatrix, LocalMatrixIsAffineTrsToTheBit) {
    // The unturned fast path must give what the full formula gives, signs of zero included.
    struct Case {
        float rotation;
        Vec2 scale;
    };
    const Case cases[] = {
        {0.0f, {1, 1}}, {-0.0f, {1, 1}}, {0.0f, {-2, 0.5f}}, {-0.0f, {-2, -3}}, {-0.0f, {0, 3}}};
    TestDriver d{1};
    for (const Case& c : cases) {
        Node* n = d.Ctx().GetScene().CreateNode("n");
        n->position = {12.5f, -7.25f};
        n->rotation = c.rotation;
        n->scale = c.scale;
        const Affine got = n->LocalMatrix();
        const Affine want = Affine::TRS(n->position, c.rotation, c.scale);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << "rotation " << c.rotation << " scale " << c.scale.x << "," << c.scale.y;
    }
}

Routine Waits(std::vector<std::string>& log, GameContext& ctx) {
    log.push_back("begin");
    co_await NextFrame();
    log.push_back("frame " + std::to_string(ctx.time.frameCount));
    co_await WaitSeconds(0.5);
    log.push_back("half");
    co_await WaitUntil([&] { return ctx.time.frameCount >= 60; });
    log.push_back("until " + std::to_string(ctx.time.frameCount));
}

TEST_F(SceneRun, RoutineWaits) {
    std::vector<std::string> log;
    Node* n = Make("r");
    auto* h = n->AddComponent<Host>();
    h->StartRoutine(Waits(log, ctx));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));  // runs at once up to its first wait
    d.Step(1);
    EXPECT_EQ(log.back(), "frame 1");
    d.Step(29);
    EXPECT_EQ(log.size(), 2u);  // 29 frames of 1/60 s: not yet half a second
    d.Step(1);
    EXPECT_EQ(log.back(), "half");
    d.Step(40);
    EXPECT_EQ(log.back(), "until 60");
}

TEST_F(SceneRun, ScaledAndRealtimeWaits) {
    ctx.time.timeScale = 0.5f;
    int scaled = 0, real = 0;
    auto* h = Make("r")->AddComponent<Host>();
    h->StartRoutine([](int& s) -> Routine {
        co_await WaitSeconds(1);
        ++s;
    }(scaled));
    h->StartRoutine([](int& r) -> Routine {
        co_await WaitRealtime(1);
        ++r;
    }(real));
    d.Step(61);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
    d.Step(60);
    EXPECT_EQ(scaled, 1);
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await NextFrame();
    log.push_back("child end");
}
Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent start");
    co_await Child(log);
    log.push_back("parent end");
}

TEST_F(SceneRun, AwaitingAnotherRoutine) {
    std::vector<std::string> log;
    auto* h = Make("r")->AddComponent<Host>();
    h->StartRoutine(Parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    d.Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

TEST_F(SceneRun, RoutinesResumeInStartOrderAndStopWithOwner) {
    std::vector<std::string> log;
    auto tick = [](std::vector<std::string>& l, std::string name) -> Routine {
        for (;;) {
            co_await NextFrame();
            l.push_back(name);
        }
    };
    Node* a = Make("a");
    Node* b = Make("b");
    a->AddComponent<Host>()->StartRoutine(tick(log, "a"));
    b->AddComponent<Host>()->StartRoutine(tick(log, "b"));
    d.Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    a->SetActive(false);  // deactivating stops its routines
    b->Destroy();         // gone at the end of the next frame, which it still plays
    d.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
    EXPECT_EQ(ctx.Routines().Count(), 0u);
    a->SetActive(true);
    EXPECT_EQ(a->GetComponent<Host>()->StartRoutine(tick(log, "a")) != 0, true);
    d.Step(1);
    EXPECT_EQ(log.back(), "a");
}

TEST_F(SceneRun, InactiveComponentRunsNoRoutine) {
    Node* n = Make("n");
    n->SetActive(false);
    int ran = 0;
    n->AddComponent<Host>()->StartRoutine([](int& r) -> Routine {
        ++r;
        co_return;
    }(ran));
    EXPECT_EQ(ran, 0);
}

TEST_F(SceneRun, TweensFollowTheirNodeAndComplete) {
    Node* n = Make("t");
    bool done = false;
    ctx.Tweens().MoveTo(n, {100, 0}, 0.5f, Ease::Linear, [&] { done = true; });
    d.Step(15);
    EXPECT_NEAR(n->position.x, 50, 1.0);
    d.Step(16);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(n->position.x, 100);
    ctx.Tweens().MoveTo(n, {0, 0}, 1, Ease::Linear, [&] { done = false; });
    n->Destroy();
    d.Step(100);
    EXPECT_TRUE(done);  // a tween of a destroyed node dies without completing
    EXPECT_EQ(ctx.Tweens().Count(), 0u);
}

TEST(MainThreadQueue, OtherThreadsOnlyQueue) {
    GameContext ctx;
    std::thread::id mainId = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 25; ++k)
                ctx.MainThread().Post([&] { ranOn.push_back(std::this_thread::get_id()); });
        });
    for (auto& t : threads) t.join();
    EXPECT_TRUE(ranOn.empty());
    RunFrame(ctx, 1.0f / 60);
    ASSERT_EQ(ranOn.size(), 100u);
    for (auto id : ranOn) EXPECT_EQ(id, mainId);
}

}  // namespace
}  // namespace lk
