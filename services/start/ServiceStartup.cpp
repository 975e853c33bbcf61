/*
 * Starts the service layer in one fixed order and remembers per context that it did.
 */
#include "services/start/ServiceStartup.h"

#include "engine/scene/GameContext.h"
#include "services/general/UiController.h"
#include "services/notifications/NotificationsBuild.h"
#include "services/save/ServiceRecords.h"
#include "services/save/ServiceSaveManager.h"

namespace lk {

namespace {
struct ServiceFrameworkState {
    bool started = false;
};
}  // namespace

bool ServiceFrameworkStarted(GameContext& ctx) {
    return ctx.Statics<ServiceFrameworkState>().started;
}

void InitializeServiceFramework(GameContext& ctx, const std::string& dataFolder,
                                std::unique_ptr<DesktopNotificationSink> sink) {
    // Set before the services start, so code they run already sees the framework as started.
    ctx.Statics<ServiceFrameworkState>().started = true;
    UiController::Initialize(ctx);
    // The registry must be filled before the save manager creates its controller and handlers from
    // it, which happens at the first valid scene.
    RegisterServiceTypes(ctx);
    // The records are restored on the first scene before the run-once logic looks at it.
    ServiceSaveManager::Initialize(ctx);
    OneTimeLogicManager::Initialize(ctx);
    InitializeLocalNotifications(ctx, dataFolder, std::move(sink));
}

}  // namespace lk
