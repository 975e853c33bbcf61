#pragma once
#include "engine/platform/DateTime.h"
#include "engine/scene/Component.h"
#include "persistence/SaveData.h"

#include <string>

namespace lk {

class GameContext;
class Node;
class Text;
struct Routine;

// The first day's special offer at the top of the store: its panel with a countdown stands in
// for the standard one, and a badge on the shop button counts down with it, until the offer is
// taken or its day is over.
class LimitedTimeOffer : public Component, public ISaveLoad {
  public:
    static constexpr double kOfferSeconds = 24 * 3600.0;

    DateTime offerEnd;
    bool offerClaimed = false;
    Text* countdown = nullptr;              // on the panel: 23:59:59
    Text* notificationCountdown = nullptr;  // on the badge: 23h 59m
    Node* offerObject = nullptr;
    Node* standardObject = nullptr;
    Node* notificationObject = nullptr;

    static LimitedTimeOffer* Instance(GameContext& ctx);

    // Taking the offer; the panel changes at the next tick of the countdown.
    void SetOfferClaimed() { offerClaimed = true; }
    // Shows the offer or the standard panel, and runs the countdown while the offer lasts.
    void Setup();
    bool OfferLive();
    double SecondsLeft();

    // The badge: "24h 0m" with a day or more left, "{0}m {1}s" under an hour, else "{0}h {1}m".
    static std::string FormatCountdown(double seconds);
    // The panel: hours, minutes and seconds of the time left, two digits each.
    static std::string FormatWithColons(double seconds);

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "LimitedTimeOffer"; }

  private:
    DateTime Now();
    void ShowStandard();
    void WriteTimes();
    Routine Countdown();
    uint64_t countdown_ = 0;
};

}  // namespace lk
