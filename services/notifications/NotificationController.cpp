#include "services/notifications/NotificationController.h"

#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/general/BaseTimer.h"
#include "services/notifications/LocalNotification.h"

#include <typeindex>

namespace lk {

NotificationController* NotificationController::Instance(GameContext& ctx) {
    return ctx.Instance<NotificationController>();
}

NotificationStatics& NotificationController::Statics(GameContext& ctx) {
    return ctx.Statics<NotificationStatics>();
}

void NotificationController::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(NotificationController)), this);
}

void NotificationController::OnEnable() {
    subs.Add(Ctx().onApplicationPause, [this](bool paused) {
        if (paused)
            ScheduleNotifications();
        else
            CancelNotifications();
    });
}

void NotificationController::Start() {
    // Half a second of real time, so that every contributor of the scene is up before we ask them.
    auto alive = GetNode().AliveToken();
    SetTimer::StartTimer(Ctx(), 0.5f, [this, alive] {
        if (alive.expired()) return;
        Ctx().log.Info("NOTIFICATIONS INITIALISED!");
        notificationsReady = true;
        // Reminders left by the last run never fire while the game is open.
        LocalNotificationManager::CancelAllNotifications(Ctx());
        notificationSetters.clear();
        Ctx().GetScene().Walk([this](Node& n) {
            for (auto& c : n.Components())
                if (auto* s = dynamic_cast<INotify*>(c.get())) notificationSetters.push_back(s);
        });
    });
}

void NotificationController::ScheduleNotifications() {
    GameContext& c = Ctx();
    if (!notificationsEnabled || !notificationsReady) return;
    if (LocalNotificationManager::NotificationsEnabled(c) == NotificationsEnabledState::Disabled) return;
    const int setting = c.prefs ? c.prefs->GetInt(kEnabledPref, 2) : 2;
    if (setting <= 0) return;
    LocalNotificationManager::CancelAllNotifications(c);
    std::vector<Notification> list = notifications;
    for (INotify* s : notificationSetters) s->CompileNotifications(list);
    for (const auto& n : list) ScheduleNotification(n);
}

void NotificationController::ScheduleNotification(const Notification& n) {
    GameContext& c = Ctx();
    // Ids and the message drawn are never part of the game: the looks stream leaves play alone.
    const int id = c.looksRandom.Range(0, 2147483647);
    LocalNotificationFromTimespan note(n.seconds, id, n.title, n.GetMessage(c.looksRandom));
    LocalNotificationManager::ScheduleNotification(c, note);
    if (LocalNotificationManager::State(c).HasInitialised) ++Statics(c).notificationsScheduled;
}

void NotificationController::CancelNotifications() {
    if (notificationsReady) LocalNotificationManager::CancelAllNotifications(Ctx());
}

}  // namespace lk
