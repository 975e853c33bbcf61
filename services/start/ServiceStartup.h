#pragma once
#include "services/notifications/DesktopNotifications.h"

#include <memory>
#include <string>

namespace lk {

class GameContext;

// The framework's start, once per run before the first scene loads (after the scene loader and the
// application event broadcaster): the screens' map, the framework's records and the run-once logic,
// and the reminders' service with its pending list in `dataFolder`.
// Whether the framework was started in this context (a test may start it with fakes first).
bool ServiceFrameworkStarted(GameContext& ctx);
void InitializeServiceFramework(GameContext& ctx, const std::string& dataFolder,
                                std::unique_ptr<DesktopNotificationSink> sink);

}  // namespace lk
