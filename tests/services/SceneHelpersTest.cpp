/*
 * Covers loading scenes in the background, the loading screen shown during loads, and the registry
 * that finds derived classes by name. Each test builds its own TestDriver and initializes only the
 * helpers it needs on that driver's context. A background load is requested in one call and
 * completed by stepping frames, while LoadScene has finished by the time it returns, so what
 * happens in between has to be observed through a hook.
 */
#include "engine/headless/TestDriver.h"
#include "engine/scene/ObjectFinder.h"
#include "services/general/AssemblyHelper.h"
#include "services/general/ResourcesHelper.h"
#include "services/general/SceneLoader.h"
#include "services/general/UiController.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lk {
namespace {

TEST(SceneLoaderAsync, ListenersHearAtOnceAndTheSceneComesNextFrame) {
    TestDriver d{1};
    GameContext& ctx = d.Ctx();
    SceneLoader::Initialize(ctx);
    SceneManager::Register(ctx, "Game", [](GameContext& c) { c.GetScene().CreateNode("Board"); });
    std::vector<std::string> events;
    SceneLoader::State(ctx).BeforeSceneLoadAction.Subscribe([&] { events.push_back("before"); });
    SceneLoader::State(ctx).LoadedSceneAction.Subscribe(
        [&](const std::vector<Component*>&) { events.push_back("loaded"); });
    auto op = SceneLoader::LoadSceneAsync(ctx, "Game", LoadSceneParameters{});
    // The "before" event is raised inside the request itself; the scene and the "loaded" event
    // need the frames stepped below.
    EXPECT_EQ(events, (std::vector<std::string>{"before"}));
    EXPECT_FALSE(op->isDone);
    d.Step(2);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->succeeded);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "loaded"}));
    EXPECT_NE(d.Find("Board"), nullptr);
    // No scene is registered for 42. The operation still finishes, with `succeeded` false, so
    // `isDone` alone does not mean that a scene stands.
    auto missing = SceneLoader::LoadSceneAsync(ctx, 42);
    d.Step(2);
    EXPECT_TRUE(missing->isDone);
    EXPECT_FALSE(missing->succeeded);
}

TEST(UiControllerScreens, TheLoadingScreenIsMadeOnceFromItsTemplate) {
    TestDriver d{1};
    GameContext& ctx = d.Ctx();
    UiController::Initialize(ctx);
    LoadingScreen* a = LoadingScreenController::GetLoadingScreen(ctx);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LoadingScreenController::GetLoadingScreen(ctx), a);
    // Persistent, so that a scene load does not take the screen away with the old scene.
    EXPECT_TRUE(a->GetNode().persistent);
    ASSERT_NE(a->screenObject, nullptr);
    // Being made does not show it: the screen starts hidden, and Display switches `screenObject`.
    EXPECT_FALSE(a->screenObject->ActiveSelf());
    LoadingScreenController::Display(ctx, true);
    EXPECT_TRUE(a->screenObject->ActiveSelf());
    EXPECT_NE(a->Canvas(), nullptr);
}

// The loading screen is up while a scene loads: from the request of a load in the background to
// the frame its scene stands, and for the one frame drawn before a load made in one go.
TEST(UiControllerScreens, TheLoadingScreenCoversEveryLoad) {
    TestDriver d{1};
    GameContext& ctx = d.Ctx();
    SceneLoader::Initialize(ctx);
    UiController::Initialize(ctx);
    SceneManager::Register(ctx, "Game", [](GameContext& c) { c.GetScene().CreateNode("Board"); });
    // Checks the whole chain of parents, since an active object under an inactive parent is not
    // visible.
    auto up = [&] {
        LoadingScreen* s = LoadingScreenController::GetLoadingScreen(ctx);
        return s && s->screenObject && s->screenObject->ActiveInHierarchy();
    };
    ASSERT_TRUE(SceneLoader::LoadScene(ctx, "Game"));
    // This node gives the screen a later sibling to get past: it must end up as the last child of
    // the root to be drawn on top.
    ctx.GetScene().CreateNode("Later");
    auto op = SceneLoader::LoadSceneAsync(ctx, "Game");
    EXPECT_TRUE(up());
    EXPECT_EQ(ctx.GetScene().Root().Children().back()->name, "LoadingScreen") << "drawn over the scene";
    d.Step(2);
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(up());

    std::vector<bool> seen;
    // By the time LoadScene returns the screen is down again, so its state is sampled from inside
    // the load, at the moment the frame is to be drawn.
    SceneLoader::State(ctx).showFrameNow = [&] { seen.push_back(up()); };
    ASSERT_TRUE(SceneLoader::LoadScene(ctx, "Game"));
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(up());
    // Three loads but two shows: the background load and the last one. The first ran before this
    // test had set `showFrameNow`.
    EXPECT_EQ(SceneLoader::State(ctx).loadingScreenShows, 2);
}

TEST(UiControllerScreens, AScreenWithoutATemplateIsReported) {
    TestDriver d{1};
    auto sink = std::make_shared<CapturingSink>();
    d.Ctx().log.AddSink(sink);
    // A folder that does not exist leaves no template to be found; the result is then null and an
    // error is logged.
    VornResourcesHelper::SetContentDir(
        d.Ctx(), (std::filesystem::temp_directory_path() / "lk-no-such-content").string());
    EXPECT_EQ(LoadingScreenController::GetLoadingScreen(d.Ctx()), nullptr);
    EXPECT_TRUE(sink->Contains(
        "UI object not found: LoadingScreen. Create one through Vorn/UI/UICanvases menu", LogLevel::Error));
}

// The virtual destructor lets instances be deleted through the base, and makes the dynamic_cast at
// the end possible.
struct Shape0 {
    virtual ~Shape0() = default;
};
struct Round : Shape0 {};
struct Ball : Round {};
struct Box : Shape0 {};

TEST(AssemblyHelperRegistry, FindsConcreteClassesInTheOrderTheyJoined) {
    TestDriver d{1};
    GameContext& ctx = d.Ctx();
    // The parent is passed as a name, and that link is what makes "Round" count as having a
    // subclass once "Ball" joins. The trailing `true` on "Box" marks it as a component.
    AssemblyHelper::Register<Shape0, Round>(ctx, "Round", "Shape0");
    AssemblyHelper::Register<Shape0, Ball>(ctx, "Ball", "Round");
    AssemblyHelper::Register<Shape0, Box>(ctx, "Box", "Shape0", true);
    AssemblyHelper::Register<Shape0, Box>(ctx, "Box", "Shape0", true);  // once only
    using O = AssemblyHelper::RetrievalOptions;
    EXPECT_EQ(AssemblyHelper::GetConcreteDerivedTypes<Shape0>(ctx),
              (std::vector<std::string>{"Round", "Ball", "Box"}));
    // Round drops out because Ball names it as parent; the NonComponent filter below drops Box
    // instead.
    EXPECT_EQ(AssemblyHelper::GetConcreteDerivedTypes<Shape0>(ctx, O::TypesWithNoSubClasses),
              (std::vector<std::string>{"Ball", "Box"}));
    EXPECT_EQ(AssemblyHelper::GetConcreteDerivedTypes<Shape0>(ctx, O::NonComponent),
              (std::vector<std::string>{"Round", "Ball"}));
    EXPECT_TRUE(AssemblyHelper::TypeHasSubClass<Shape0>(ctx, "Round"));
    EXPECT_FALSE(AssemblyHelper::TypeHasSubClass<Shape0>(ctx, "Ball"));
    auto made = AssemblyHelper::CreateInstancesOf<Shape0>(ctx);
    ASSERT_EQ(made.size(), 2u);  // the component class is left out
    // Instances follow the registration order, so index 0 is the Round and index 1 the Ball.
    EXPECT_NE(dynamic_cast<Ball*>(made[1].get()), nullptr);
}

}  // namespace
}  // namespace lk
