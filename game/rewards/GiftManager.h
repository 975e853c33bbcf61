#pragma once
#include "engine/scene/Component.h"
#include "game/rewards/GiftData.h"

#include <functional>
#include <vector>

namespace lk {

class GameContext;
class Image;
class MergeSlot;
class Text;
class UIScreen;

struct GiftManagerShared {
    int giftsPlaced = 0;
    int giftsTaken = 0;  // presents claimed on their free screen, for the summary
};

// Every quarter of an hour or so a present lands on an empty tile of the board; tapping it
// offers one of the gifts for free. The clock runs on real time, only on the board.
class GiftManager : public Component {
  public:
    // The drawn gap is stretched by a third, plus a little while for the present to be seen.
    static constexpr float kStretch = 1.333f, kPlacedExtra = 15;
    // With nowhere to put it, the next try comes a little later.
    static constexpr float kFullBoardStretch = 1.5f;

    static GiftManager* Instance(GameContext& ctx);
    static GiftManagerShared& Shared(GameContext& ctx);

    std::vector<Gift> gifts;
    float minTime = 600, maxTime = 1200;
    float nextGift = 600;
    bool giftsActive = true;
    int selectedGift = -1;
    MergeSlot* selectedSlot = nullptr;
    // Until the first-run tutorial exists the board counts it as done.
    std::function<bool()> tutorialCompleted;
    // Runs a gift's reward (the game's bindings); wired by the scene.
    std::function<void(const GiftTrigger&)> runTrigger;

    // The free screen.
    UIScreen* freeScreen = nullptr;
    Image* freeIcon = nullptr;
    Text* freeText = nullptr;
    Text* freeLongText = nullptr;

    void OpenGiftMenu();
    void ActivateFreeBoost();
    // The timer ran out: a present on a random empty tile, or a later try.
    void PlaceGift();
    std::string TypeName() const override { return "GiftManager"; }

  protected:
    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;
};

}  // namespace lk
