#pragma once
#include "engine/core/Event.h"
#include "engine/platform/Prefs.h"
#include "services/notifications/LocalNotification.h"

#include <memory>
#include <string>
#include <vector>

namespace lk {

// Where a due reminder is shown on the desktop: the session's notification service.
class DesktopNotificationSink {
  public:
    virtual ~DesktopNotificationSink() = default;
    // False when there is no service to show it (no session bus, no notification daemon); `why` says so.
    virtual bool Show(const std::string& title, const std::string& message, std::string& why) = 0;
};

// The freedesktop notification service on the session bus, when this build has D-Bus; otherwise a
// sink that always answers that there is none.
std::unique_ptr<DesktopNotificationSink> MakeSessionNotificationSink();

// What the desktop service of this run uses; set before LocalNotificationManager::Initialize.
struct DesktopNotificationConfig {
    std::string dataFolder;  // the pending list is kept here; empty keeps it in memory only
    std::unique_ptr<DesktopNotificationSink> sink;
};

struct PendingNotification {
    int id = 0;
    std::string title;
    std::string message;
    int64_t fireAt = 0;  // seconds on the local wall clock (DateTime::ToSeconds)
};

// Reminders while the game runs behind other windows: each one that falls due while the game is
// minimised or unfocused goes to the session's notification service. The pending list is kept in
// the data folder, so reminders still in their time survive a restart until they are cancelled.
class DesktopNotificationServices : public ILocalNotificationServices {
  public:
    static constexpr const char* kFileName = "notifications.json";
    ~DesktopNotificationServices() override;
    void Attach(GameContext& ctx) override;
    void Initialize(std::function<void()> onComplete) override;
    void CancelAllLocalNotifications() override;
    void CancelLocalNotification(int id) override;
    void ScheduleLocalNotification(const BaseLocalNotification& notification) override;
    NotificationsEnabledState NotificationsEnabled() override { return NotificationsEnabledState::Unknown; }

    const std::vector<PendingNotification>& Pending() const { return pending_; }
    int shown = 0;

  private:
    void Tick();
    void Load();
    void Store();
    GameContext* ctx_ = nullptr;
    std::vector<PendingNotification> pending_;
    bool inBackground_ = false;
    bool reportedNoService_ = false;
    EventToken tick_, pause_;
    std::unique_ptr<JsonFilePrefs> file_;
};

}  // namespace lk
