/*
 * Wires the options card, the save transfer, the rating prompt and the splash card into the
 * running game. The widgets come from their own builders; the code here fills in their callbacks,
 * and those that need a manager look it up when called, not when built. FeedbackHooks sits on the
 * feedback node and ties the prompt to the save file and to the closing of the new-monster screen.
 */
#include "app/OptionsScene.h"

#include "app/GameScene.h"
#include "app/SaveTransferScene.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterAvatar.h"
#include "game/board/NewMonsterScreen.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "game/rewards/CheatCodes.h"
#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "presentation/FeedbackUI.h"
#include "presentation/LinksData.h"
#include "presentation/OptionsCards.h"
#include "presentation/OptionsMenu.h"
#include "presentation/SplashScreen.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/remoteconfig/RemoteConfigDictionary.h"

#include <algorithm>

namespace lk {

namespace {

constexpr const char* kRatedKey = "hasRated";

// The rating prompt's side in the game: it hears the new-monster celebration close and keeps
// the player's answer in the save file.
class FeedbackHooks : public Component, public ISaveLoad {
  public:
    // Set only after the component has been added, so each handler tests it before use.
    FeedbackUI* feedback = nullptr;

    void Save(SaveDictionary& saveData) override {
        if (feedback) saveData[kRatedKey] = feedback->hasRated;
    }
    void Load(const SaveDataWrapper& loadedData) override {
        if (feedback) feedback->hasRated = loadedData.LoadData(kRatedKey, false);
    }
    void LoadDefault() override {
        if (feedback) feedback->hasRated = false;
    }
    std::string TypeName() const override { return "FeedbackHooks"; }

  protected:
    void OnEnable() override {
        // Clearing first means that a second enable leaves one handler, not two that both answer
        // the same close.
        subs.Clear();
        subs.Add(NewMonsterScreen::OnNewMonsterScreenClose(Ctx()), [this](int index) {
            if (feedback) feedback->CheckReviewScreenOpen(index);
        });
    }
    void OnDisable() override { subs.Clear(); }
};

}  // namespace

void BuildOptionsAndFeedback(GameContext& ctx, const GameSceneRefs& refs, Button* optionsButton) {
    const OptionsContent& content = ctx.Statics<OptionsContent>();
    OptionsMenu* menu = BuildOptionsMenu(ctx, refs.screens, content);
    // The codes popup is the store's; it is built later and looked up when asked for.
    menu->openCodes = [&ctx] {
        if (auto* codes = CheatCodes::Instance(ctx)) codes->OpenCheatMenu();
    };
    if (optionsButton) optionsButton->onClick.Subscribe([menu] { menu->Open(); });
    BuildSaveTransfer(ctx, menu, refs.managers, refs.screens);

    FeedbackUI* feedback = BuildFeedback(ctx, refs.managers, refs.screens, content.links);
    feedback->sendEvent = [&ctx](const std::string& name) { AnalyticsManager::NewEvent(ctx, name); };
    feedback->forceStore = [&ctx] {
        // Asked anew at each call. The fallback is 0, so the store is forced only by a remote
        // value above zero.
        return RemoteConfigDictionary::GetRemoteValue<int>(ctx, "forceStore", 0) > 0;
    };
    feedback->saveNow = [&ctx] { SaveManager::ForceSave(ctx); };
    auto* hooks = feedback->GetNode().AddComponent<FeedbackHooks>();
    hooks->feedback = feedback;
}

void BuildSplashCard(GameContext& ctx, const GameSceneRefs& refs) {
    SplashScreen* splash = BuildSplash(ctx, refs.canvas);
    // A monster from the middle of the catalogue: horns and wings, not the last surprise.
    if (auto* gm = GameManager::Instance(ctx); gm && gm->TotalMonsters() > 0 && splash->splash) {
        // Levels count from zero, so the last one is the total less one: 5 monsters give level 4,
        // 20 give level 7. The test for an empty catalogue above keeps this from becoming -1.
        const int level = std::min(7, gm->TotalMonsters() - 1);
        if (Node* holder = splash->splash->FindChild("Figure"))
            MonsterAvatar::Create(ctx, holder, gm->GetWorldMonster(level).avatar, 3.0f, false);
    }
    // Hands over a question to ask later, not an answer: the splash is still showing at this
    // point.
    if (auto* away = TimeSinceAwayHandler::Instance(ctx))
        away->splashFinished = [&ctx] { return SplashScreen::Finished(ctx); };
}

}  // namespace lk
