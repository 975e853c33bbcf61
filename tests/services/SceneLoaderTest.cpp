/*
 * Follows scene loads through the events of SceneLoader, and checks the objects that outlive a
 * scene: singletons, the broadcaster of pause events and components on persistent nodes. The
 * fixture registers two scenes and subscribes before anything is loaded, with every handler
 * appending to one list, so a test can compare both which events came and in what order.
 */
#include "engine/headless/TestDriver.h"
#include "engine/scene/ObjectFinder.h"
#include "services/general/AppEventBroadcaster.h"
#include "services/general/InstantiateHelper.h"
#include "services/general/SceneLoader.h"
#include "services/general/Singleton.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

struct Marker : Component {};
struct Lonely : Component {};

class Loader : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx.log.AddSink(sink);
        SceneLoader::Initialize(ctx);
        SceneManager::Register(
            ctx, "Game", [](GameContext& c) { c.GetScene().CreateNode("Board")->AddComponent<Marker>(); });
        SceneManager::Register(ctx, "Other", [](GameContext& c) { c.GetScene().CreateNode("Other"); });
        auto& s = SceneLoader::State(ctx);
        s.LoadedFirstValidSceneAction.Subscribe([this] { events.push_back("first"); });
        // The number of components tells the scenes apart: "Game" holds one Marker and gives
        // "loaded 1", while "Other" holds a bare node and gives "loaded 0".
        s.LoadedSceneAction.Subscribe([this](const std::vector<Component*>& cs) {
            events.push_back("loaded " + std::to_string(cs.size()));
        });
        s.BeforeSceneLoadAction.Subscribe([this] { events.push_back("before"); });
    }
    TestDriver d{1};
    GameContext& ctx = d.Ctx();
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    std::vector<std::string> events;
};

TEST_F(Loader, FirstSceneNotifiesOnceThenOnlyLoads) {
    SceneLoader::LoadScene(ctx, "Game");
    SceneLoader::LoadScene(ctx, "Other");
    // "first" stands between "before" and "loaded" in the first load and is absent from the
    // second.
    EXPECT_EQ(events, (std::vector<std::string>{"before", "first", "loaded 1", "before", "loaded 0"}));
    EXPECT_TRUE(SceneLoader::State(ctx).HasLoadedValidScene);
    EXPECT_EQ(d.Find("Board"), nullptr);  // a single load replaces the old scene
}

TEST_F(Loader, NamelessSceneRaisesNothing) {
    // An empty name does not count as a valid scene, so not even "before" is recorded.
    SceneManager::Activate(ctx, "");
    EXPECT_TRUE(events.empty());
}

TEST_F(Loader, LoadBehindTheLoadersBackIsReported) {
    SceneLoader::LoadScene(ctx, "Game");
    // Switched on after a proper load, and the list is cleared next, so the checks see the direct
    // load alone. That load raises none of the loader's events and logs an error.
    SceneLoader::EnableUnauthorizedSceneLoadErrors(ctx);
    events.clear();
    SceneManager::Load(ctx, "Other");  // not through the loader
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(sink->Contains("not started through the SceneLoader", LogLevel::Error));
}

TEST_F(Loader, SingletonIsMadeOnceWhenMissing) {
    Lonely* a = Singleton<Lonely>::Instance(ctx);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetNode().name, "(singleton) Lonely");
    EXPECT_TRUE(sink->Contains("[Singleton] An instance of Lonely"));
    // The line count before the second call, so that any new log line would show up as a
    // difference.
    size_t lines = sink->lines.size();
    EXPECT_EQ(Singleton<Lonely>::Instance(ctx), a);
    EXPECT_EQ(sink->lines.size(), lines);  // the second call neither searches nor logs
    SceneLoader::LoadScene(ctx, "Game");
    EXPECT_EQ(Singleton<Lonely>::Instance(ctx), a);  // kept across scene loads
}

TEST_F(Loader, SingletonWithTwoInScenePicksTheFirstAndComplains) {
    // Built by hand, because loading "Game" would add a Marker of its own.
    auto* first = ctx.GetScene().CreateNode("one")->AddComponent<Marker>();
    ctx.GetScene().CreateNode("two")->AddComponent<Marker>();
    // The error does not stop the caller: the instance created first is still returned.
    EXPECT_EQ(Singleton<Marker>::Instance(ctx), first);
    EXPECT_TRUE(sink->Contains("there should never be more than 1 singleton", LogLevel::Error));
}

TEST_F(Loader, BroadcasterAppearsWithTheFirstNamedSceneAndForwardsPause) {
    AppEventBroadcaster::Initialize(ctx);
    std::vector<bool> pauses;
    AppEventBroadcaster::Events(ctx).ApplicationPauseAction.Subscribe([&](bool p) { pauses.push_back(p); });
    SceneLoader::LoadScene(ctx, "Game");
    SceneLoader::LoadScene(ctx, "Other");
    // Two named scenes were loaded, yet one broadcaster exists, so the second load neither removed
    // nor doubled it.
    EXPECT_EQ(ObjectFinder::FindAll<AppEventBroadcaster>(ctx, true).size(), 1u);
    // Going away and coming back reaches subscribers as a pause with true and then one with false.
    d.AwayFor(10);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(Loader, InstantiateComponentNamesTheObject) {
    auto* m = InstantiateHelper::InstantiateComponent<Marker>(ctx, true);
    EXPECT_EQ(m->GetNode().name, "Marker");
    EXPECT_TRUE(m->GetNode().persistent);
    EXPECT_EQ(SceneHelper::GetComponentInScene<Marker>(ctx), nullptr);  // persistent: not in the scene
}

}  // namespace
}  // namespace lk
