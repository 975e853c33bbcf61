#pragma once
#include "services/notifications/DesktopNotifications.h"
#include "services/notifications/NotificationsData.h"

#include <memory>
#include <string>

namespace lk {

class GameContext;
class Node;
class NotificationController;

// At application start, before the first scene: the desktop notification service (its pending list
// in `dataFolder`, due reminders shown through `sink`) joins the list of services, and the manager
// starts it.
void InitializeLocalNotifications(GameContext& ctx, const std::string& dataFolder,
                                  std::unique_ptr<DesktopNotificationSink> sink);

// Reads <contentDir>/notifications.json.
bool LoadNotificationContent(const std::string& contentDir, NotificationContent& out, std::string& error);

// The scene's notification controller, on an object "NotificationController" under `managers`.
NotificationController* BuildNotifications(GameContext& ctx, Node* managers,
                                           const NotificationContent& content);

}  // namespace lk
