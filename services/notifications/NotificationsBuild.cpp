/*
 * Connects the notification code to the application and to a scene. At application start
 * InitializeLocalNotifications sets up the desktop service; later LoadNotificationContent turns
 * the JSON file into checked content, and BuildNotifications hands that content to a new
 * controller node.
 */
#include "services/notifications/NotificationsBuild.h"

#include "engine/data/ContentReader.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "services/general/AssemblyHelper.h"
#include "services/notifications/NotificationController.h"

namespace lk {

void InitializeLocalNotifications(GameContext& ctx, const std::string& dataFolder,
                                  std::unique_ptr<DesktopNotificationSink> sink) {
    // The folder and sink are filled in before the manager is initialized below, because that call
    // starts the service that relies on them.
    auto& cfg = ctx.Statics<DesktopNotificationConfig>();
    cfg.dataFolder = dataFolder;
    cfg.sink = std::move(sink);
    AssemblyHelper::Register<ILocalNotificationServices, DesktopNotificationServices>(
        ctx, "DesktopNotificationServices");
    LocalNotificationManager::Initialize(ctx);
}

bool LoadNotificationContent(const std::string& contentDir, NotificationContent& out, std::string& error) {
    nlohmann::json doc;
    // A file that fails to load returns here with out untouched; content that fails its checks has
    // already reset out.
    if (!ContentReader::LoadFile(contentDir + "/notifications.json", doc, error)) return false;
    return ReadNotificationContent(doc, out, error);
}

NotificationController* BuildNotifications(GameContext&, Node* managers, const NotificationContent& content) {
    auto* c = managers->AddChild("NotificationController")->AddComponent<NotificationController>();
    c->notifications = content.notifications;
    return c;
}

}  // namespace lk
