/*
 * Follows local reminders from the parts of the game that supply them, through the controller and
 * the notification manager, to the service that shows them. Fakes stand in at two depths: one
 * replaces the whole service, the other only the desktop sink beneath the real service, so that
 * its pending list and its file are tested too. A service must be registered before the manager is
 * initialised. Leaving the game schedules the reminders and returning cancels them, and the tests
 * drive this with a fake clock. The toast shown inside the game and the session bus sink are
 * tested on their own.
 */
#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/rewards/DailyReward.h"
#include "services/general/AssemblyHelper.h"
#include "services/notifications/NotificationController.h"
#include "services/notifications/NotificationDisplay.h"
#include "services/notifications/NotificationsBuild.h"
#include "services/start/ServiceStartup.h"
#include "tests/scene/SceneOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <typeinfo>

namespace lk {
namespace {

// Stands in for the device's service: what was scheduled, and how often all was cancelled.
struct FakeServices : ILocalNotificationServices {
    // Calls back at once, so the manager has finished initialising when its Initialize returns.
    void Initialize(std::function<void()> done) override { done(); }
    void CancelAllLocalNotifications() override {
        // The count outlives the list, so a test can still tell that a cancel happened when
        // nothing was scheduled.
        ++cancelAll;
        scheduled.clear();
    }
    void CancelLocalNotification(int) override {}
    void ScheduleLocalNotification(const BaseLocalNotification& n) override {
        // The fire date is asked for from a fixed moment and that moment is subtracted again, so
        // the record ends in the delay in seconds: "Reward Ready!|Claim it|600".
        scheduled.push_back(
            n.title + "|" + n.message + "|" +
            std::to_string(n.FireDate(DateTime(2000, 1, 1)).ToSeconds() - DateTime(2000, 1, 1).ToSeconds()));
    }
    NotificationsEnabledState NotificationsEnabled() override { return NotificationsEnabledState::Unknown; }
    std::vector<std::string> scheduled;
    int cancelAll = 0;
};
// Behaves the same but is a separate type, so typeid can tell which of two registered services was
// kept.
struct OtherServices : FakeServices {};

TEST(LocalNotificationManagerStart, ReportsEachWrongSetUp) {
    struct Case {
        const char* name;
        int fakes;  // 0, 1 or 2 registered implementations
        int initializeCalls;
        const char* error;  // expected, or null for none
        bool usable;
    };
    const Case cases[] = {
        {"none", 0, 1,
         "No implementation of ILocalNotificationServices found. All calls to NotificationManager will error",
         false},
        {"two", 2, 1,
         "More than one implementation of ILocalNotificationServices found. Only one implementation of "
         "ILocalNotificationServices should be available per platform",
         true},
        {"twice", 1, 2, "Initialise on LocalNotificationManager already called", true},
        {"one", 1, 1, nullptr, true},
    };
    for (const Case& c : cases) {
        // A new driver for every case, as registrations and the manager's state belong to the
        // context and would otherwise carry over.
        TestDriver d{1};
        auto sink = std::make_shared<CapturingSink>();
        d.Ctx().log.AddSink(sink);
        if (c.fakes >= 1)
            AssemblyHelper::Register<ILocalNotificationServices, FakeServices>(d.Ctx(), "FakeServices");
        if (c.fakes >= 2)
            AssemblyHelper::Register<ILocalNotificationServices, OtherServices>(d.Ctx(), "OtherServices");
        for (int i = 0; i < c.initializeCalls; ++i) LocalNotificationManager::Initialize(d.Ctx());
        if (c.error) {
            EXPECT_TRUE(sink->Contains(c.error, LogLevel::Error)) << c.name;
        } else {
            EXPECT_EQ(d.Ctx().log.ErrorCount(), 0) << c.name;
        }
        auto& st = LocalNotificationManager::State(d.Ctx());
        // An error does not always mean unusable: with two services, or a second initialise, the
        // manager still works. It stays uninitialised only when there is no service at all.
        EXPECT_EQ(st.HasInitialised, c.usable) << c.name;
        if (c.fakes == 2) {
            auto* kept = st.localNotificationServices.get();
            EXPECT_TRUE(typeid(*kept) == typeid(FakeServices));  // the first stays in use
        }
        // Set-up may already have logged an error, so the call below is judged by the increase:
        // one more when the manager is unusable, none otherwise.
        const int errors = d.Ctx().log.ErrorCount();
        LocalNotificationManager::CancelAllNotifications(d.Ctx());
        EXPECT_EQ(d.Ctx().log.ErrorCount(), errors + (c.usable ? 0 : 1)) << c.name;
        if (!c.usable) {
            EXPECT_TRUE(sink->Contains("Cannot use LocalNotificationServices until Manager is Initialised"))
                << c.name;
        }
    }
}

// A part of the scene with reminders of its own.
struct Reminders : Component, INotify {
    // Appends to a list shared with other suppliers, so it must add to it and not replace it.
    void CompileNotifications(std::vector<Notification>& list) override {
        list.emplace_back("Reward Ready!", "Claim it", 600);
    }
};

// A small scene with one component that has its own reminder, plus two fixed reminders in the
// content. Leaving can therefore schedule three in all.
class Controller : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before Initialize, which looks for a registered service.
        AssemblyHelper::Register<ILocalNotificationServices, FakeServices>(ctx, "FakeServices");
        LocalNotificationManager::Initialize(ctx);
        // The manager owns the service. The cast holds because FakeServices is the only type
        // registered here.
        fake =
            static_cast<FakeServices*>(LocalNotificationManager::State(ctx).localNotificationServices.get());
        Node* managers = ctx.GetScene().CreateNode("Managers");
        // Placed below the managers' node, so the scene's reminder has to be found on a child and
        // not on the node itself.
        managers->AddChild("Daily")->AddComponent<Reminders>();
        NotificationContent content;
        content.notifications.emplace_back("Come back", "We miss you", 3600);
        content.notifications.emplace_back("Gold", "Piles of it", 7200);
        controller = BuildNotifications(ctx, managers, content);
    }
    TestDriver d{1};
    GameContext& ctx = d.Ctx();
    FakeServices* fake = nullptr;
    NotificationController* controller = nullptr;
};

TEST_F(Controller, TheSettingDecidesWhatLeavingSchedules) {
    struct Case {
        const char* name;
        int setting;  // -99: absent
        size_t scheduled;
    };
    for (const Case& c :
         {Case{"absent", -99, 3}, Case{"on", 1, 3}, Case{"off", 0, 0}, Case{"negative", -1, 0}}) {
        // An absent key is a case of its own, different from a stored 0: it counts as switched on.
        if (c.setting == -99)
            d.Prefs().DeleteKey("notificationsEnabled");
        else
            d.Prefs().SetInt("notificationsEnabled", c.setting);
        // Lets the controller's start delay pass, since leaving earlier would schedule nothing.
        d.Advance(1);
        d.Background();
        EXPECT_EQ(fake->scheduled.size(), c.scheduled) << c.name;
        if (c.scheduled) {
            // The order is fixed as well: the content's reminders in their own order, then those
            // from the scene, whatever their delays.
            EXPECT_EQ(fake->scheduled[0], "Come back|We miss you|3600") << c.name;
            EXPECT_EQ(fake->scheduled[1], "Gold|Piles of it|7200") << c.name;
            EXPECT_EQ(fake->scheduled[2], "Reward Ready!|Claim it|600") << c.name;  // from the scene
        }
        d.Foreground();
        EXPECT_TRUE(fake->scheduled.empty()) << c.name << ": return cancels all";
    }
    // The total runs across all four rounds and is not lowered by cancelling: 3 + 3 + 0 + 0 = 6.
    EXPECT_EQ(NotificationController::Statics(ctx).notificationsScheduled, 6);
}

TEST_F(Controller, LeavingBeforeTheStartDelaySchedulesNothing) {
    d.Step(20);  // a third of a second
    d.Background();
    EXPECT_TRUE(fake->scheduled.empty());
    EXPECT_FALSE(controller->notificationsReady);
    d.Foreground();
    // Together with the first 20 frames this makes about 0.63 seconds, enough for the delay to
    // end.
    d.Advance(0.3f);
    EXPECT_TRUE(controller->notificationsReady);
    EXPECT_EQ(fake->cancelAll, 1);  // once at start, so last run's reminders never fire in the game
}

// The second text restarts the three seconds instead of waiting for the first to finish. Counted
// from the first call, the second comes at 1.0 s, the toast is still full at 3.9 s, partly faded
// at 4.25 s and gone at 4.75 s.
TEST(Toast, TwoDisplaysOneSecondApartStayUntilThreeSecondsAfterTheSecond) {
    TestDriver d{1};
    Node* n = d.Ctx().GetScene().CreateNode("Toast");
    auto* text = n->AddComponent<Text>();
    auto* toast = n->AddComponent<NotificationDisplay>();
    toast->displayText = text;
    d.Step();
    EXPECT_EQ(toast->Opacity(), 0);
    toast->Display("first");
    // Half of the half-second fade, so the opacity should be near 0.5. The bounds leave room for
    // frame steps.
    d.Advance(0.25f);
    EXPECT_GT(toast->Opacity(), 0.3f);  // fading in over half a second
    EXPECT_LT(toast->Opacity(), 0.7f);
    d.Advance(0.75f);
    toast->Display("second");
    EXPECT_EQ(text->text, "second");
    d.Advance(2.9f);
    EXPECT_EQ(toast->Opacity(), 1);  // 3.9 s after the first, still fully shown
    d.Advance(0.35f);
    EXPECT_LT(toast->Opacity(), 1);  // fading out from 3 s after the second
    d.Advance(0.5f);
    EXPECT_EQ(toast->Opacity(), 0);
}

// A notification service on the desktop that only records.
struct FakeSink : DesktopNotificationSink {
    // Points at the fixture's list, because the sink itself is moved into the service and the test
    // no longer holds it.
    std::vector<std::string>* shown;
    bool available = true;
    bool Show(const std::string& title, const std::string& message, std::string& why) override {
        if (!available) {
            why = "no daemon";
            return false;
        }
        shown->push_back(title + "|" + message);
        return true;
    }
};

// Runs the real desktop service on a folder of its own. The folder, the list of shown reminders
// and the log sink belong to the fixture, so they outlive each driver and let a test start a
// second game on the first one's data.
class DesktopReminders : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("lk-notes-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, as a stored list would be
        // loaded as pending.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The real game scene with its daily reward, and the reminders' controller beside its managers.
    std::unique_ptr<TestDriver> Game(bool serviceThere = true) {
        auto d = std::make_unique<TestDriver>(5);
        // Added before the framework starts, so messages from the start are captured too.
        d->Ctx().log.AddSink(sink);
        auto s = std::make_unique<FakeSink>();
        s->shown = &shown;
        s->available = serviceThere;
        // The whole framework's start, as the game makes it, before the game scene.
        InitializeServiceFramework(d->Ctx(), dir.string(), std::move(s));
        // The game builds its reminders' controller itself.
        std::string error;
        EXPECT_TRUE(BootGame(d->Ctx(), LAIRKEEP_CONTENT_DIR, PastTutorial(), error)) << error;
        // Takes the game past the start delay, so that a test can send it to the background
        // straight away.
        d->Advance(1);
        return d;
    }
    // The cast relies on the framework having registered the desktop service. The manager keeps
    // ownership.
    DesktopNotificationServices* Service(TestDriver& d) {
        return static_cast<DesktopNotificationServices*>(
            LocalNotificationManager::State(d.Ctx()).localNotificationServices.get());
    }
    std::filesystem::path dir;
    std::vector<std::string> shown;
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
};

TEST_F(DesktopReminders, LeavingSchedulesTheFixedListAndTheDailyRemindersAndADueOneReachesTheDesktop) {
    auto d = Game();
    NotificationContent content;
    std::string error;
    ASSERT_TRUE(LoadNotificationContent(LAIRKEEP_CONTENT_DIR, content, error));
    std::vector<Notification> daily;
    // Asks the daily reward directly for the same list that the controller will collect, so the
    // expected count follows the code and the content.
    ObjectFinder::FindFirst<DailyReward>(d->Ctx())->CompileNotifications(daily);
    ASSERT_FALSE(daily.empty());
    d->Background();  // minimised
    const auto& pending = Service(*d)->Pending();
    ASSERT_EQ(pending.size(), content.notifications.size() + daily.size());
    // The daily reminders follow the fixed ones, so the last pending entry is the last daily one.
    EXPECT_EQ(pending.back().title, daily.back().title);
    EXPECT_TRUE(std::filesystem::exists(dir / "notifications.json"));
    // The first of the fixed list is due after its delay, while the game still runs minimised.
    const int first = content.notifications[0].seconds;
    int earliest = first;
    // Whichever list holds the soonest reminder decides the wait, so the test does not depend on
    // the delays in the content.
    for (const auto& n : daily) earliest = std::min(earliest, n.seconds);
    // Stops two seconds short, where nothing may be shown. The later three seconds land one second
    // past the due time.
    d->Clock().Advance(earliest - 2);
    d->Step(2);
    EXPECT_TRUE(shown.empty());
    d->Clock().Advance(3);
    d->Step(2);
    ASSERT_FALSE(shown.empty());
    bool found = false;
    for (const auto& s : shown)
        for (const auto& n : content.notifications)
            for (const auto& m : n.allMessages) found |= s == n.title + "|" + m;
    // A fixed reminder may show any of its messages, but a daily one is expected with its first.
    // One match from either list is enough.
    for (const auto& s : shown)
        for (const auto& n : daily) found |= s == n.title + "|" + n.allMessages[0];
    EXPECT_TRUE(found) << shown[0];
    d->Foreground();
    EXPECT_TRUE(Service(*d)->Pending().empty());  // return cancels every other one
    EXPECT_EQ(d->Ctx().log.ErrorCount(), 0);
    EXPECT_TRUE(d->Prefs().HasKey("SaveDataGDPR"));  // the framework's records went with the game
}

TEST_F(DesktopReminders, ThePendingListSurvivesARestartWithinItsTimeUntilTheGameIsBack) {
    size_t left = 0;
    {
        // The inner scope destroys the first game before the next driver reads the same folder.
        auto d = Game();
        d->Background();
        left = Service(*d)->Pending().size();
        ASSERT_GT(left, 0u);
        d->Ctx().onQuit.Raise();
    }
    // Only the notifications are started here, not the game. The pending list can therefore come
    // only from the folder, and no return to the foreground cancels it.
    auto d = std::make_unique<TestDriver>(5);
    auto s = std::make_unique<FakeSink>();
    s->shown = &shown;
    InitializeLocalNotifications(d->Ctx(), dir.string(), std::move(s));
    EXPECT_EQ(Service(*d)->Pending().size(), left);
    // A day and a half later only those still in their time are kept.
    auto later = std::make_unique<TestDriver>(5);
    // The clock is moved before the service starts, so the stored list is loaded 36 hours on and
    // the reminders whose time has passed are dropped.
    later->Clock().Advance(36 * 3600);
    auto s2 = std::make_unique<FakeSink>();
    s2->shown = &shown;
    InitializeLocalNotifications(later->Ctx(), dir.string(), std::move(s2));
    EXPECT_LT(Service(*later)->Pending().size(), left);
}

TEST_F(DesktopReminders, WithoutANotificationServiceItSaysSoOnceAndCarriesOn) {
    auto d = Game(false);
    d->Background();
    // Three days are 259200 seconds, far enough for the reminders to fall due while the sink
    // refuses them.
    d->Clock().Advance(3 * 86400);
    d->Step(3);
    EXPECT_TRUE(shown.empty());
    // A reminder that could not be shown is dropped as well, not kept for another try.
    EXPECT_TRUE(Service(*d)->Pending().empty());
    int said = 0;
    // Each comparison adds 1 for a line that contains the text. The total must be 1 although
    // several reminders failed.
    for (const auto& l : sink->lines) said += l.text.find("Reminders cannot be shown") != std::string::npos;
    EXPECT_EQ(said, 1);
    EXPECT_EQ(d->Ctx().log.ErrorCount(), 0);
}

}  // namespace
}  // namespace lk

namespace lk {
namespace {

// With no session bus to reach, the desktop's sink says why instead of failing the game.
TEST(SessionNotificationSink, WithoutASessionBusItSaysWhy) {
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before setenv, which may invalidate the text that getenv returned. Afterwards the old
    // pointer is only compared with null.
    const std::string saved = old ? old : "";
    // The last argument makes setenv replace an existing address, so the test fails to connect
    // even on a desktop with a running bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lairkeep-bus", 1);
    auto sink = MakeSessionNotificationSink();
    std::string why;
    EXPECT_FALSE(sink->Show("Title", "Text", why));
    EXPECT_FALSE(why.empty());
    // A variable that was absent is removed again instead of being left empty, so later tests in
    // the process find the environment as it was.
    if (old)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace lk
