/*
 * Turns parsed JSON into a list of reminders, checking sizes and ranges on the way. It stops at
 * the first problem, returns false and leaves in error a text naming the file and the place.
 * Missing or mistyped fields are reported by ContentReader, limits by the local fail helper.
 */
#include "services/notifications/NotificationsData.h"

#include "engine/data/ContentReader.h"

namespace lk {

namespace {
constexpr const char* kFile = "notifications.json";
constexpr size_t kMaxEntries = 32;
constexpr size_t kMaxMessages = 16;
}  // namespace

bool ReadNotificationContent(const nlohmann::json& root, NotificationContent& out, std::string& error) {
    // Cleared first, so nothing from an earlier read survives. After a failure out may still hold
    // the entries accepted before the bad one, so callers should use it only on true.
    out = NotificationContent{};
    ContentReader r(kFile, root);
    auto fail = [&](const std::string& where, const std::string& what) {
        error = std::string(kFile) + ": " + where + ": " + what;
        return false;
    };
    if (!root.is_object()) return fail("top", "must be an object");
    const auto& list = r.Array(root, "notifications", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (list.size() > kMaxEntries) return fail("notifications", "at most 32 entries");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "notifications[" + std::to_string(i) + "]";
        const auto& e = list[i];
        if (!e.is_object()) return fail(where, "must be an object");
        Notification n;
        n.title = r.String(e, "title", where);
        n.seconds = r.Int(e, "seconds", where);
        const auto& messages = r.Array(e, "messages", where);
        // One check covers the three reads above, and it comes before the range checks so that a
        // missing field is reported as such and not as a bad length or delay.
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (n.title.empty() || n.title.size() > kMaxNotificationText)
            return fail(where + ".title", "must be 1 to 200 characters");
        // Both ends are allowed: 30 * 86400 = 2592000 passes and 2592001 fails.
        if (n.seconds < 1 || n.seconds > kMaxNotificationDelaySeconds)
            return fail(where + ".seconds", "must be 1 to 2592000 (30 days)");
        if (messages.empty() || messages.size() > kMaxMessages)
            return fail(where + ".messages", "needs 1 to 16 messages");
        for (size_t m = 0; m < messages.size(); ++m) {
            const auto& text = messages[m];
            // is_string must come first, because get<std::string> throws on a number or an object.
            if (!text.is_string() || text.get<std::string>().empty() ||
                text.get<std::string>().size() > kMaxNotificationText)
                return fail(where + ".messages[" + std::to_string(m) + "]",
                            "must be a text of 1 to 200 characters");
            n.allMessages.push_back(text.get<std::string>());
        }
        out.notifications.push_back(std::move(n));
    }
    return true;
}

}  // namespace lk
