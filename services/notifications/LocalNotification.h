#pragma once
#include "engine/platform/DateTime.h"

#include <functional>
#include <memory>
#include <string>

namespace lk {

class GameContext;

enum class NotificationsEnabledState { Unknown = 0, Enabled = 1, Disabled = 2 };

// A reminder handed to the device's notification service.
class BaseLocalNotification {
  public:
    BaseLocalNotification(int i, std::string t, std::string m)
        : id(i), title(std::move(t)), message(std::move(m)) {}
    virtual ~BaseLocalNotification() = default;
    int id = 0;
    std::string title;
    std::string message;
    virtual DateTime FireDate(const DateTime& now) const = 0;
};

// Fires a number of seconds after it is asked when (that is, after scheduling).
class LocalNotificationFromTimespan : public BaseLocalNotification {
  public:
    LocalNotificationFromTimespan(int seconds, int i, std::string t, std::string m)
        : BaseLocalNotification(i, std::move(t), std::move(m)), fireFromSeconds(seconds) {}
    int fireFromSeconds = 0;
    DateTime FireDate(const DateTime& now) const override { return now.AddSeconds(fireFromSeconds); }
};

class LocalNotificationSpecificDateTime : public BaseLocalNotification {
  public:
    LocalNotificationSpecificDateTime(DateTime at, int i, std::string t, std::string m)
        : BaseLocalNotification(i, std::move(t), std::move(m)), fireDate(at) {}
    DateTime fireDate;
    DateTime FireDate(const DateTime&) const override { return fireDate; }
};

// The device's notification service; one implementation per platform.
class ILocalNotificationServices {
  public:
    virtual ~ILocalNotificationServices() = default;
    // Called by the manager before Initialize, with the run it serves.
    virtual void Attach(GameContext&) {}
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual void CancelAllLocalNotifications() = 0;
    virtual void CancelLocalNotification(int id) = 0;
    virtual void ScheduleLocalNotification(const BaseLocalNotification& notification) = 0;
    virtual NotificationsEnabledState NotificationsEnabled() = 0;
};

struct LocalNotificationState {
    std::unique_ptr<ILocalNotificationServices> localNotificationServices;
    bool HasInitialised = false;
    bool IsInitialising = false;
};

// The one door to the notification service.
struct LocalNotificationManager {
    static LocalNotificationState& State(GameContext& ctx);
    // Once at start: makes the one registered service (AssemblyHelper's list of
    // ILocalNotificationServices) and starts it.
    static void Initialize(GameContext& ctx);
    static NotificationsEnabledState NotificationsEnabled(GameContext& ctx);
    static void ScheduleNotification(GameContext& ctx, const BaseLocalNotification& n);
    static void CancelNotification(GameContext& ctx, int id);
    static void CancelAllNotifications(GameContext& ctx);
};

}  // namespace lk
