#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/rewards/StoreData.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lk {

class Button;
class GameContext;
class Image;
class Node;
class ScrollView;
class Text;
class UIScreen;

class GemStoreSlot;

// One item for sale, as the store holds it: its record, its row and how its text shows the magnitude.
struct StoreOption {
    StoreOptionData data;
    GemStoreSlot* slot = nullptr;
    std::function<std::string(int)> formatCallback;
    bool CanAfford(double currentGems) const { return currentGems >= data.gemCost; }
    std::string GetDescription() const;
};

// One row of the store: picture, name and the price on its buy button.
class GemStoreSlot : public Component {
  public:
    Text* title = nullptr;
    Text* cost = nullptr;
    Image* picture = nullptr;
    Button* buyButton = nullptr;
    std::string id;
    std::function<void(const std::string&)> select;
    std::string TypeName() const override { return "GemStoreSlot"; }
};

struct StoreStatics {
    int storePurchases = 0;
    int refusedPurchases = 0;  // a buy pressed without the gems for it
    double gemsSpent = 0;
};

// The gem store: items in categories bought with gems through a confirmation popup.
class GemStore : public Component {
  public:
    UIScreen* storeObject = nullptr;
    ScrollView* scrollView = nullptr;
    std::map<std::string, StoreOption> allOptions;
    std::vector<std::string> order;  // ids in row order
    UIScreen* purchasePopup = nullptr;
    Text* titleText = nullptr;
    Text* costText = nullptr;
    Text* displayText = nullptr;
    Image* popupImage = nullptr;
    Button* popupPurchase = nullptr;
    std::string completePurchase;  // the pending purchase's id
    double notedGems = 0;
    bool open = false;
    // Runs one receiver of a purchase with its value (the game's bindings).
    std::function<void(const StoreReward&, float value)> runReward;
    // Whether an item may be bought now (a special offer only while it lasts); unset: always.
    std::function<bool(const std::string& id)> isAvailable;
    // After a purchase: the bought item and where its button was, for the bursts.
    std::function<void(const StoreOption&, Vec2 from)> onPurchased;

    static GemStore* Instance(GameContext& ctx);
    static StoreStatics& Statics(GameContext& ctx);

    // Registers an item with its row; an id already there is skipped (its first row stays).
    bool AddOption(const StoreOptionData& data, GemStoreSlot* slot, std::function<std::string(int)> format);

    void Open();
    void Close();
    void SetupAtPosition(float pos);
    void Purchase(const std::string& id);
    void CompletePurchase();
    // Rows and the popup's button show what the balance affords now.
    void RefreshAffordable();
    std::vector<GemStoreSlot*> Slots() const;
    std::string TypeName() const override { return "GemStore"; }

  protected:
    void Update(float dt) override;

  private:
    double Gems() const;
};

}  // namespace lk
