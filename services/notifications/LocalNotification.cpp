/*
 * Finds the notification service, starts it and forwards calls to it. Initialize has to come
 * first: scheduling and cancelling log an error and do nothing until the service reports
 * completion. The service and both progress flags live in the context's statics, so each run has
 * its own.
 */
#include "services/notifications/LocalNotification.h"

#include "engine/scene/GameContext.h"
#include "services/general/AssemblyHelper.h"

namespace lk {

namespace {
constexpr const char* kNotReady = "Cannot use LocalNotificationServices until Manager is Initialised";
}

LocalNotificationState& LocalNotificationManager::State(GameContext& ctx) {
    return ctx.Statics<LocalNotificationState>();
}

void LocalNotificationManager::Initialize(GameContext& ctx) {
    auto& s = State(ctx);
    if (s.IsInitialising || s.HasInitialised) {
        ctx.log.Error("Initialise on LocalNotificationManager already called");
        return;
    }
    s.IsInitialising = true;
    auto found = AssemblyHelper::CreateInstancesOf<ILocalNotificationServices>(ctx);
    // IsInitialising stays set here and HasInitialised stays false, so later schedule and cancel
    // calls are refused with an error.
    if (found.empty()) {
        ctx.log.Error(
            "No implementation of ILocalNotificationServices found. All calls to NotificationManager will "
            "error");
        return;
    }
    const bool many = found.size() > 1;
    s.localNotificationServices = std::move(found.front());
    s.localNotificationServices->Attach(ctx);
    // The callback may run inside Initialize or later, so it captures the address of the lasting
    // state and no local variable.
    LocalNotificationState* st = &s;
    s.localNotificationServices->Initialize([st] {
        // Set only once the service pointer is in place, which is why the calls below test this
        // flag and then use the pointer unchecked.
        st->HasInitialised = true;
        st->IsInitialising = false;
    });
    if (many)
        ctx.log.Error(
            "More than one implementation of ILocalNotificationServices found. Only one implementation of "
            "ILocalNotificationServices should be available per platform");
}

// Can be asked at any time, even before start-up has completed; with no service the answer is
// Unknown.
NotificationsEnabledState LocalNotificationManager::NotificationsEnabled(GameContext& ctx) {
    auto& s = State(ctx);
    return s.localNotificationServices ? s.localNotificationServices->NotificationsEnabled()
                                       : NotificationsEnabledState::Unknown;
}

void LocalNotificationManager::ScheduleNotification(GameContext& ctx, const BaseLocalNotification& n) {
    auto& s = State(ctx);
    if (!s.HasInitialised) return ctx.log.Error(kNotReady);
    s.localNotificationServices->ScheduleLocalNotification(n);
}

void LocalNotificationManager::CancelNotification(GameContext& ctx, int id) {
    auto& s = State(ctx);
    if (!s.HasInitialised) return ctx.log.Error(kNotReady);
    s.localNotificationServices->CancelLocalNotification(id);
}

void LocalNotificationManager::CancelAllNotifications(GameContext& ctx) {
    auto& s = State(ctx);
    if (!s.HasInitialised) return ctx.log.Error(kNotReady);
    s.localNotificationServices->CancelAllLocalNotifications();
}

}  // namespace lk
