#pragma once
#include "services/notifications/Notification.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lk {

// The reminders the game always leaves behind (content/notifications.json).
struct NotificationContent {
    std::vector<Notification> notifications;
};

inline constexpr int kMaxNotificationDelaySeconds = 30 * 86400;
inline constexpr size_t kMaxNotificationText = 200;

// Reads notifications.json: {"notifications": [{"title", "messages": [...], "seconds"}]}. Every entry
// needs a title, at least one message and a delay of 1 s to 30 days.
bool ReadNotificationContent(const nlohmann::json& root, NotificationContent& out, std::string& error);

}  // namespace lk
