#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class Button;
class Image;
class Node;
class Text;
class UIScreen;

// The rating prompt: after some new monsters the player may give the game one to five stars.
// Lower ratings are invited to the community to tell us what to mend; five stars are sent on
// to the store to rate it there.
class FeedbackUI : public Component {
  public:
    static constexpr float kReviewWaitSeconds = 6;  // longest wait for the review flow's answer
    static constexpr float kRateScreenSeconds = 8;  // the rate screen stays at least this long
    static constexpr const char* kPleaseRate = "Please select a rating";
    static constexpr int kTopRating = 5;

    std::vector<Image*> stars;
    Color activeStar, inactiveStar;
    Node* storePicture = nullptr;  // shown on the rate screen
    UIScreen* starVoteScreen = nullptr;
    UIScreen* discordScreen = nullptr;  // the community invitation
    UIScreen* rateScreen = nullptr;
    Button* submitButton = nullptr;
    Node* waitingMarker = nullptr;
    Text* notice = nullptr;  // "Please select a rating" on the star card
    int currentRating = 0;
    bool hasRated = false;

    std::string communityUrl;
    std::string storeUrl;
    // What the game binds: the analytics event, the remote switch that sends players to the
    // store page, and the platform's in-app review (none on the desktop), which calls back when
    // the player is done with it.
    std::function<void(const std::string&)> sendEvent;
    std::function<bool()> forceStore;
    std::function<void(std::function<void()>)> requestReview;
    std::function<void()> saveNow;  // keeps the answer even if the game is killed right after

    static FeedbackUI* Instance(GameContext& ctx);

    // A new monster's celebration closed: every fifth one from number 15 on asks for a rating.
    void CheckReviewScreenOpen(int index);
    static bool AsksAt(int index) { return index + 1 > 14 && (index + 1) % 5 == 0; }
    void OpenFeedbackScreen();
    void SelectRating(int rating);
    bool SubmitEnabled() const { return currentRating > 0; }
    void Submit();
    void Rate();
    void OpenCommunity();
    // Asks again, whatever was answered before (for checking the prompt).
    void CheatOpen();
    bool Waiting() const;
    std::string TypeName() const override { return "FeedbackUI"; }

  protected:
    void Awake() override;

  private:
    Routine RateFlow();
    void ShowSubmit();
    bool reviewDone_ = false;
    uint64_t reviewRequest_ = 0;
};

}  // namespace lk
