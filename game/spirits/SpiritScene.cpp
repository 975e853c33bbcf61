#include "game/spirits/SpiritScene.h"

#include "engine/data/ContentReader.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/Bindings.h"
#include "game/looks/LookBook.h"
#include "game/spirits/ForestSpiritManager.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/UiKit.h"

namespace lk {

using nlohmann::json;

namespace {
constexpr const char* kFile = "spirits.json";

DynamicTrackingTarget* Anchor(Node* parent, const std::string& name, Vec2 pos) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    return n->AddComponent<DynamicTrackingTarget>();
}
}  // namespace

bool ReadSpiritContent(const json& root, const SpiritLooks& looks, SpiritContent& out, std::string& error) {
    SpiritContent content;
    if (!ReadSpiritContent(root, content, error,
                           [](const std::string& name) { return Bindings::Game().Has(name); }))
        return false;
    for (size_t i = 0; i < content.spirits.size(); ++i)
        if (!looks.Find(content.spirits[i].look)) {
            error = std::string(kFile) + ": spirits[" + std::to_string(i) + "].look: no look named \"" +
                    content.spirits[i].look + "\" in looks/spirits.json";
            return false;
        }
    out = std::move(content);
    return true;
}

bool LoadSpiritContent(const std::string& contentDir, const SpiritLooks& looks, SpiritContent& out,
                       std::string& error) {
    json root;
    if (!ContentReader::LoadFile(contentDir + "/" + kFile, root, error)) return false;
    return ReadSpiritContent(root, looks, out, error);
}

ForestSpiritManager* BuildSpirits(GameContext& ctx, const SpiritSceneRefs& refs,
                                  const SpiritContent& content) {
    Node* node = refs.managers->AddChild("ForestSpiritManager");
    auto* manager = node->AddComponent<ForestSpiritManager>();

    if (refs.canvas) {
        Node* holder = refs.canvas->AddChild("Spirits");
        if (refs.screens && refs.screens->Parent() == refs.canvas)
            holder->SetSiblingIndex(refs.screens->SiblingIndex());
        manager->avatarHolder = holder;
        Node* anchors = holder->AddChild("Anchors");
        // Beside and between the hunters, clear of the zone label, the income line and the bars.
        for (int s = 0; s < ForestSpiritManager::kSlotCount; ++s) {
            const Vec2 at = static_cast<size_t>(s) < refs.activePlaces.size()
                                ? refs.activePlaces[static_cast<size_t>(s)]
                                : Vec2{385.0f + 155 * s, 530};
            manager->slotAnchors.push_back(Anchor(anchors, "ActiveSlot" + std::to_string(s), at));
        }
        // Until the spirit screen gives them list entries, unequipped figures rest off the canvas.
        manager->homeAnchor = Anchor(anchors, "Home", {540, 2200});
    }
    manager->SetSpirits(content.spirits);

    if (Node* button = refs.bottomBar ? refs.bottomBar->FindChild("spirits") : nullptr) {
        Text* badge = ui::Badge(button, {button->size.x * 0.36f, -button->size.y * 0.36f});
        manager->notificationIcon = badge->GetNode().Parent();
    } else if (refs.bottomBar) {
        ctx.log.Warning("The bottom bar has no \"spirits\" button; the spirits' badge has nowhere to show");
    }
    return manager;
}

}  // namespace lk
