#pragma once
#include "engine/scene/Component.h"
#include "services/notifications/Notification.h"

#include <string>
#include <vector>

namespace lk {

class GameContext;

// The summary's figure: reminders handed to the notification service this run.
struct NotificationStatics {
    int notificationsScheduled = 0;
};

// Leaves reminders behind when the player goes away (the fixed list plus what every INotify of the
// scene adds) and takes them all back on return.
class NotificationController : public Component {
  public:
    static constexpr const char* kEnabledPref = "notificationsEnabled";
    static NotificationController* Instance(GameContext& ctx);
    static NotificationStatics& Statics(GameContext& ctx);

    std::vector<INotify*> notificationSetters;
    std::vector<Notification> notifications;  // from content
    bool notificationsReady = false;
    bool notificationsEnabled = true;

    void ScheduleNotifications();
    void CancelNotifications();
    void ScheduleNotification(const Notification& n);
    std::string TypeName() const override { return "NotificationController"; }

  protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
};

}  // namespace lk
