/*
 * Picks a reminder's text from its list of messages, using the random stream the caller passes in.
 */
#include "services/notifications/Notification.h"

#include "engine/core/Random.h"

namespace lk {

std::string Notification::GetMessage(Random& random) const {
    if (allMessages.empty()) return {};
    return allMessages[static_cast<size_t>(random.Range(0, static_cast<int>(allMessages.size())))];
}

}  // namespace lk
