/*
 * Builds the tutorial's overlay and manager in the scene from the checked content. Paths become
 * nodes, and actions become closures stored in the manager's stages, which run when those stages
 * begin or end. Fog, hint and hand are made before the stages are bound because the closures hold
 * pointers to them. Relays on the manager's node then hide and restore buttons and set the story
 * flag, while gifts and the welcome-back report ask the manager whether it is done.
 */
#include "game/tutorial/TutorialScene.h"

#include "engine/data/ContentReader.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/Bindings.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "game/rewards/GiftManager.h"
#include "game/tutorial/BasicTutorialManager.h"
#include "presentation/Palette.h"
#include "presentation/UIFogTest.h"
#include "presentation/UiKit.h"
#include "presentation/tutorial/HandHint.h"
#include "presentation/tutorial/TutorialHint.h"
#include "presentation/tutorial/TutorialRelay.h"
#include "story/StoryManager.h"

#include <memory>
#include <utility>

namespace lk {

namespace {

// The hand picture's fingertip sits this far up and left of its centre, at this size.
constexpr float kHandSize = 150;
// Used as the picture's position under the hand node, it puts the fingertip on the node's own
// origin, so moving that node moves the fingertip.
constexpr Vec2 kFingertipToCentre{10, 66};
constexpr Vec2 kHintSize{980, 190};

// A path that is not found is logged with its place in the content and gives null. The callers
// here leave that item out and go on, so one wrong path does not stop the scene from being built.
Node* FindPath(GameContext& ctx, const std::string& path, const std::string& where) {
    Node* n = ctx.GetScene().Root().Find(path);
    if (!n) ctx.log.Error("tutorial.json: " + where + ": no scene object \"" + path + "\"");
    return n;
}

// Turns one action into a closure to run later. Texts and numbers are copied in, so the content
// need not outlive the build, but ctx, fog, hand and hint are held by reference or pointer and
// must still exist when the stage's event is raised.
std::function<void()> Bind(GameContext& ctx, const TutorialAction& a, UIFogTest* fog, HandHint* hand,
                           TutorialHint* hint, const std::string& where) {
    if (a.call == kShowHighlight) return [fog, id = a.id] { fog->ShowHighlight(id); };
    if (a.call == kHideFog) return [fog] { fog->Hide(); };
    if (a.call == kHideHand) return [hand] { hand->Hide(); };
    if (a.call == kHideHint) return [hint] { hint->Hide(); };
    if (a.call == kShowHint) return [hint, text = a.text, y = a.y] { hint->Show(text, y); };
    if (a.call == kShowHand) {
        // Looked up when the stage begins: the board's tiles are all there by then.
        return [&ctx, hand, from = a.from, to = a.to, where] {
            Node* f = FindPath(ctx, from, where + ".from");
            Node* t = FindPath(ctx, to, where + ".to");
            // The hand shows a drag between two places, so with either end missing it is not shown
            // at all.
            if (f && t) hand->Show(f, t);
        };
    }
    // What is left is a receiver of the game's bindings, looked up by name when the event is
    // raised.
    return [&ctx, call = a.call, value = a.value] { Bindings::Game().Invoke(ctx, call, value); };
}

// Keeps the actions in the order content lists them, which is the order TutorialEvent runs them
// in. The place name passed along, such as stages[0].onTutorialBegin[1], goes into the log if a
// hand's path is not found.
void BindStage(GameContext& ctx, const TutorialStageData& data, size_t index, BasicTutorialStage& stage,
               UIFogTest* fog, HandHint* hand, TutorialHint* hint) {
    stage.name = data.name;
    const std::string where = "stages[" + std::to_string(index) + "]";
    for (size_t k = 0; k < data.onTutorialBegin.size(); ++k)
        stage.onTutorialBegin.actions.push_back(Bind(ctx, data.onTutorialBegin[k], fog, hand, hint,
                                                     where + ".onTutorialBegin[" + std::to_string(k) + "]"));
    for (size_t k = 0; k < data.onTutorialEnd.size(); ++k)
        stage.onTutorialEnd.actions.push_back(Bind(ctx, data.onTutorialEnd[k], fog, hand, hint,
                                                   where + ".onTutorialEnd[" + std::to_string(k) + "]"));
}

}  // namespace

bool LoadTutorialContent(const std::string& contentDir, TutorialContent& out, std::string& error) {
    nlohmann::json root;
    if (!ContentReader::LoadFile(contentDir + "/tutorial.json", root, error)) return false;
    // Names are checked against the same bindings that Bind's closures invoke later, so the game's
    // receivers must be registered before this is called.
    return ReadTutorialContent(root, out, error,
                               [](const std::string& name) { return Bindings::Game().Has(name); });
}

BasicTutorialManager* BuildTutorial(GameContext& ctx, const TutorialSceneRefs& refs,
                                    const TutorialContent& content, bool startOnNewGame) {
    // Over the board, the bars and the fight, under the dragged monsters, the board's own hand
    // and the cards: a card that opens during the tutorial (the new monster) shows in full.
    Node* root = refs.canvas->AddChild("Tutorial");
    // Takes over the index of refs.above. Without that layer the overlay stays where AddChild put
    // it.
    if (refs.above) root->SetSiblingIndex(refs.above->SiblingIndex());

    auto* fog = root->AddChild("Fog")->AddComponent<UIFogTest>();
    fog->focusSpeed = content.focusSpeed;
    fog->trackSpeed = content.trackSpeed;
    fog->bounceMagnitude = content.bounceMagnitude;
    fog->bounceSpeed = content.bounceSpeed;
    for (size_t i = 0; i < content.highlights.size(); ++i) {
        const TutorialHighlightData& h = content.highlights[i];
        Node* target = FindPath(ctx, h.target, "highlights[" + std::to_string(i) + "].target");
        // The highlight is dropped from the fog's list, though its id passed the content check and
        // stages may still name it.
        if (!target) continue;
        // A spot beside an object (between two tiles) is a marker of its own under it.
        if (h.offset.x != 0 || h.offset.y != 0) {
            // As a child of the target, the marker has a position relative to it and goes along
            // when the target moves.
            target = target->AddChild("Spot_" + h.highlightID);
            target->position = h.offset;
        }
        fog->highlights.push_back(
            {h.highlightID, target, h.world ? HighlightType::World : HighlightType::Screen, h.targetRadius});
    }

    Node* hintNode = root->AddChild("Hint");
    auto* hint = hintNode->AddComponent<TutorialHint>();
    Image* box = ui::Panel(hintNode, "Box", {540, 0}, kHintSize, palette::Night.WithAlpha(0.94f),
                           palette::Dusk.WithAlpha(0.94f), 44, 12);
    box->outlineColor = palette::Gold.WithAlpha(0.85f);
    box->outlineWidth = 5;
    // The box is there to be read, so it must not catch touches meant for what lies under it.
    box->raycastTarget = false;
    hint->box = &box->GetNode();
    hint->label = ui::Label(&box->GetNode(), "Text", {0, 0}, {kHintSize.x - 70, kHintSize.y - 40}, "", 50,
                            palette::Cream);
    hint->label->minFontSize = 38;
    // Starts hidden; a stage's TutorialHint.Show action supplies the text and the height.
    hintNode->SetActive(false);

    Node* handNode = root->AddChild("Hand");
    auto* hand = handNode->AddComponent<HandHint>();
    Image* picture = ui::Icon(handNode, "Picture", kFingertipToCentre, {kHandSize, kHandSize}, "hand");
    picture->raycastTarget = false;
    hand->picture = &picture->GetNode();
    handNode->SetActive(false);

    Node* managerNode = refs.managers->AddChild("BasicTutorialManager");
    auto* manager = managerNode->AddComponent<BasicTutorialManager>();
    manager->startOnNewGame = startOnNewGame;
    // Sized once before binding, so that BindStage can fill the elements in place by index.
    manager->basicTutorialStages.resize(content.stages.size());
    for (size_t i = 0; i < content.stages.size(); ++i)
        BindStage(ctx, content.stages[i], i, manager->basicTutorialStages[i], fog, hand, hint);

    // Buttons that would open screens the tutorial keeps shut go away until it is over; only
    // those that were showing come back.
    auto* hider = managerNode->AddComponent<TutorialRelay>();
    // Shared by the two closures below: the start adds the nodes it hid, the completion shows them
    // and empties the list. Held by shared_ptr, it outlives this function.
    auto hidden = std::make_shared<std::vector<Node*>>();
    // These paths are resolved now and not at the start, so the nodes must exist when the tutorial
    // is built.
    std::vector<Node*> toHide;
    for (size_t i = 0; i < content.hideDuringTutorial.size(); ++i)
        if (Node* n =
                FindPath(ctx, content.hideDuringTutorial[i], "hideDuringTutorial[" + std::to_string(i) + "]"))
            toHide.push_back(n);
    hider->onStart = [hidden, toHide] {
        for (Node* n : toHide)
            if (n->ActiveSelf()) {
                n->SetActive(false);
                hidden->push_back(n);
            }
    };
    // Clearing the list means that a second completion without a new start shows nothing again.
    hider->onComplete = [hidden, fog, hand, hint] {
        for (Node* n : *hidden) n->SetActive(true);
        hidden->clear();
        // Whatever the last stage left up goes with the tutorial.
        fog->Hide();
        hand->Hide();
        hint->Hide();
    };

    // Presents, stories and the welcome-back report wait for the player to be shown around.
    if (auto* gifts = GiftManager::Instance(ctx))
        gifts->tutorialCompleted = [&ctx] { return BasicTutorialManager::Completed(ctx); };
    if (auto* away = TimeSinceAwayHandler::Instance(ctx))
        away->tutorialCompleted = [&ctx] { return BasicTutorialManager::Completed(ctx); };
    // The story manager has a plain flag instead of a closure, so a relay of its own sets it. A
    // tutorial loaded as completed sends no notices and leaves the flag as it was.
    if (auto* stories = StoryManager::Instance(ctx)) {
        auto* relay = managerNode->AddComponent<TutorialRelay>();
        relay->onStart = [stories] { stories->tutorialCompleted = false; };
        relay->onComplete = [stories] { stories->tutorialCompleted = true; };
    }
    // Nothing has started yet: the tutorial begins when the manager's Load or LoadDefault calls
    // for it.
    return manager;
}

}  // namespace lk
