#pragma once
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"

namespace lk {

class Node;
class ScrollView;

// A scripted player for headless runs: it only ever presses, drags and releases, the way a
// person would, so it plays the same input paths as the window.
class Bot : public Component {
  public:
    float thinkSeconds = 0.6f;
    int drags = 0, backs = 0, upgradesBought = 0, bonusesTaken = 0, gemRevives = 0, boostsTaken = 0;
    int giftsTaken = 0, chestPresses = 0;
    int spiritUpgrades = 0, spiritsEquipped = 0;
    int dailyClaims = 0, storePurchases = 0;
    int infectionEntries = 0, infectionSwaps = 0, infectionExits = 0;
    int storyOpens = 0, storyChoices = 0, storyCloses = 0;
    int tutorialSteps = 0;  // drags and taps it made following the first-run tutorial
    int resets = 0;
    // It resets once the points would raise its income by this share at least...
    double prestigeStep = 0.10;
    // ...and the round has brought no new monster and no upgrade for this long.
    double prestigeStallSeconds = 1800;
    float infectionPause = 0.35f;  // seconds it looks at the match board before a swap
    // Gems it keeps for revives; above this it levels spirits with gems too.
    double spiritGemReserve = 300;
    // Gems it keeps back when it shops in the gem store.
    double storeGemReserve = 60;
    std::string TypeName() const override { return "Bot"; }

  protected:
    void Start() override;

  private:
    Routine Play();
    Routine DragBetween(Vec2 from, Vec2 to);
    // Turns the wheel over the list until the row shows whole.
    Routine ScrollToShow(ScrollView* view, const Node* row);
    Routine Tap(Vec2 at);
    Routine ShopUpgrades();
    Routine TakeBonuses();
    // A present on the board: tap it and claim it on its free screen.
    Routine TakeGift(Node* tile);
    Routine TendSpirits();
    // The day's calendar reward and the vault's gems, when they are there to take.
    Routine TakeDailyAndVault();
    // Now and then one item of the gem store, the cheapest it can afford above its reserve.
    Routine ShopForGems();
    // One step of the infection game: a swap of the best move, or the way out of the result.
    Routine PlayInfection();
    // One step of an open story: a choice, or the button that closes its last page.
    Routine PlayStory();
    // One step of the first-run tutorial, as its hand shows.
    Routine FollowTutorial();
    // A sensible player's reset: through the icon, the card and its confirmation.
    Routine TryPrestige();
    bool WantsPrestige();
    // Taps a button if it is on screen and may be pressed; false otherwise.
    bool CanPress(Node* n) const;
    bool PlanMove(Vec2& from, Vec2& to);
    Random choices_;
    int lastHighest_ = -1, lastUpgrades_ = -1;
    double lastProgressAt_ = 0;
};

}  // namespace lk
