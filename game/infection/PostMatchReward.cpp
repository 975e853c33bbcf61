/*
 * Runs the result screen after a game: Display puts it on the back stack, shows it and starts the
 * Presentation routine, which credits the score and then replays it as an animation. While
 * runningDisplay is set, Close refuses, so the exit button and the back stack cannot cut the
 * replay short. CloseInstantly is the way out that works at any moment. The replay uses its own
 * copies of level and experience, because the game's values have already moved on.
 */
#include "game/infection/PostMatchReward.h"

#include "engine/core/Plural.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/infection/InfectedGameManager.h"
#include "game/infection/LevelBarDisplay.h"
#include "game/infection/RewardTicker.h"
#include "presentation/AudioManager.h"
#include "presentation/UIManager.h"

#include <cmath>
#include <memory>

namespace lk {

namespace {
// The screen's entry on the back stack: closes only when the screen agrees.
class ResultWrapper : public UIWrapper {
  public:
    ResultWrapper(PostMatchReward* screen, int index)
        : screen_(screen), alive_(screen->GetNode().AliveToken()), index_(index) {}
    bool ForceClose() override {
        // The token is tested first, since screen_ may point to a destroyed screen once it has
        // expired.
        if (alive_.expired() || screen_->runningDisplay) return false;
        screen_->ForceClose();
        return true;
    }
    bool IsUIScreen(int index) const override { return index == index_; }

  private:
    PostMatchReward* screen_;
    std::weak_ptr<void> alive_;
    int index_;
};
}  // namespace

std::string PostMatchReward::FormatScore(double score) {
    // NaN or infinity has no valid conversion to an integer, so it is shown as 0.
    if (!std::isfinite(score)) score = 0;
    // Rounded halves to even, then grouped by thousands.
    const long long whole = static_cast<long long>(std::nearbyint(score));
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Sets a comma wherever a multiple of three digits remains: 1234567 gets one before the 2
        // and one before the 5, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return whole < 0 ? "-" + out : out;
}

std::string PostMatchReward::CuredLine(int cured) {
    if (cured <= 0) return "Keep matching to cure monsters!";
    if (cured == 1) return Format("You cured {0} monster!", cured);
    return FormatCount("You cured {0} {0|monster|monsters}!", cured);
}

bool PostMatchReward::IsShown() const {
    return GetNode().ActiveSelf();
}

float PostMatchReward::ScoreCurve(float t) const {
    t = Clamp01(t);
    if (scoreDisplayCurve) return scoreDisplayCurve(t);
    // Ease-out used when no curve is set: fast at first, slow at the end. Half the time already
    // shows 0.875 of the score.
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// Call it once for each finished game, because the routine it starts credits finalScore to the
// game.
void PostMatchReward::Display(double finalScore, int cured, bool canPlayAgain) {
    if (auto* ui = UIManager::Instance(Ctx())) {
        const int index = indexID.Index(Ctx());
        // Showing the screen again while it is still on the stack must not add a second entry.
        if (!ui->StackContains(index)) ui->AddToStack(std::make_unique<ResultWrapper>(this, index));
    }
    GetNode().SetActive(true);
    GetNode().SetAsLastSibling();
    // Two presentations at once would write to the same labels, so the earlier one is stopped.
    if (routine_) StopRoutine(routine_);
    routine_ = StartRoutine(Presentation(finalScore, cured, canPlayAgain));
}

// Returns false and changes nothing while the presentation runs; callers use the result to decide
// whether to go on.
bool PostMatchReward::Close() {
    if (runningDisplay) return false;
    if (auto* ui = UIManager::Instance(Ctx())) ui->RemoveFromStack(indexID.Index(Ctx()));
    GetNode().SetActive(false);
    Ctx().PlaySound("Click", 0.5f);
    return true;
}

void PostMatchReward::ForceClose() {
    // The return to the main game depends on Close succeeding, so a press during the presentation
    // does neither.
    if (Close() && game) game->ReturnToGame();
}

void PostMatchReward::CloseInstantly() {
    // The stopped routine never reaches its own end, so the handle, the flag and the ticker are
    // reset here. Unlike ForceClose, this plays no sound and does not return to the game.
    if (routine_) StopRoutine(routine_);
    routine_ = 0;
    runningDisplay = false;
    if (rewardTicker) rewardTicker->Stop();
    if (auto* ui = UIManager::Instance(Ctx())) ui->RemoveFromStack(indexID.Index(Ctx()));
    GetNode().SetActive(false);
}

void PostMatchReward::ShowReward(int level) {
    // With no game or no reward, the icon and the text are cleared, so no earlier reward stays on
    // show.
    const InfectionReward* r = game ? game->GetRewardAtLevel(level) : nullptr;
    if (nextRewardImage) nextRewardImage->sprite = r ? r->image : "";
    if (nextRewardDesc) nextRewardDesc->text = r ? r->shortDesc : "";
}

Routine PostMatchReward::Presentation(double finalScore, int cured, bool canPlayAgain) {
    // 1. Set up, and credit the game before anything is shown: the experience is kept even if
    // the app is closed now.
    runningDisplay = true;
    levelsAnnounced_ = 0;
    if (canvasGroup) canvasGroup->alpha = 0;
    for (Node* n : {scoreObject, exitButton, playAgainButton})
        if (n) n->SetActive(false);
    if (curedText) curedText->GetNode().SetActive(false);
    if (levelBar) levelBar->GetNode().SetActive(false);
    // These must be read before AddXpWithRewards changes them, as the bar is later replayed from
    // here.
    const int startLevel = game ? game->currentLevel : 0;
    const double startXp = game ? game->currentXp : 0;
    const double startRequirement = InfectedGameManager::GetXpForLevel(startLevel + 1);
    if (game) game->AddXpWithRewards(finalScore);
    if (levelBar) levelBar->Setup(startLevel, startXp, startRequirement);
    AudioManager::BriefFade(Ctx(), 2);
    Ctx().PlaySound("Victory", 0.75f);

    // 2. Fade in over half a second.
    if (canvasGroup)
        while (canvasGroup->alpha < 1) {
            co_await NextFrame();
            canvasGroup->alpha = std::min(1.0f, canvasGroup->alpha + 2 * Ctx().time.deltaTime);
        }
    if (rewardTicker) {
        auto* am = AudioManager::Instance(Ctx());
        rewardTicker->mute = am && am->Muted();
        rewardTicker->pitch = 1;
        if (cured > 0) rewardTicker->Play();
    }
    if (scoreObject) scoreObject->SetActive(true);

    // 3. The score counts up.
    for (float t = 0; t < kCountSeconds; t += Ctx().time.deltaTime) {
        const float c = ScoreCurve(t / kCountSeconds);
        if (scoreText) scoreText->text = FormatScore(c * finalScore);
        // The pitch climbs with the score, from 1 to 3 when the curve ends at 1.
        if (rewardTicker) rewardTicker->pitch = 1 + 2 * c;
        co_await NextFrame();
    }
    if (rewardTicker) rewardTicker->Stop();
    // The loop leaves before the curve reaches its end, so the exact score is written once more.
    if (scoreText) scoreText->text = FormatScore(finalScore);
    co_await WaitSeconds(kStepPause);

    // 4. The cures.
    Ctx().PlaySound("Transition", 0.5f);
    if (curedText) {
        curedText->text = CuredLine(cured);
        curedText->GetNode().SetActive(true);
    }
    co_await WaitSeconds(kStepPause);

    // 5. The level bar and the reward it leads to.
    Ctx().PlaySound("Transition", 0.5f);
    if (levelBar) levelBar->GetNode().SetActive(true);
    ShowReward(startLevel);
    co_await WaitSeconds(kStepPause);

    // 6. The bar fills with the score, level by level.
    if (rewardTicker && cured > 0) {
        rewardTicker->pitch = 1;
        rewardTicker->Play();
    }
    double xp = startXp, requirement = startRequirement, shown = 0;
    int level = startLevel;
    for (float t = 0; t < kCountSeconds; t += Ctx().time.deltaTime) {
        co_await NextFrame();
        // Each frame takes its share of the score by time: a tenth of the count's length brings a
        // tenth of the score.
        double step = finalScore * Ctx().time.deltaTime / kCountSeconds;
        // The last step is cut to what is left, so a long frame cannot show more experience than
        // was earned.
        if (shown + step > finalScore) step = finalScore - shown;
        if (step <= 0) continue;
        shown += step;
        const int before = level;
        if (InfectedGameManager::GetProgress(xp, level, step, requirement)) {
            // One step can cross several levels, and each gets its own sound: going from 2 to 5
            // plays three.
            for (int l = before; l < level; ++l) {
                ++levelsAnnounced_;
                Ctx().PlaySound("GemSpawn", 0.5f);
            }
            ShowReward(level);
            if (levelBar) levelBar->UpdateLevel(level, true);
        }
        if (levelBar) levelBar->UpdateXpText(xp, requirement);
        if (rewardTicker)
            rewardTicker->pitch = static_cast<float>(1 + (requirement > 0 ? xp / requirement : 0));
    }
    // Frame times need not add up to the count exactly: what is left is shown at once.
    if (shown < finalScore) {
        const int before = level;
        if (InfectedGameManager::GetProgress(xp, level, finalScore - shown, requirement))
            for (int l = before; l < level; ++l) {
                ++levelsAnnounced_;
                Ctx().PlaySound("GemSpawn", 0.5f);
            }
    }
    // Ends on the game's own values, so rounding in the many small steps cannot leave a different
    // number on the bar.
    if (levelBar && game) levelBar->Setup(game->currentLevel, game->currentXp, game->XpToNextLevel());
    if (game) ShowReward(game->currentLevel);
    if (rewardTicker) rewardTicker->Stop();
    co_await WaitSeconds(kStepPause);

    // 7. The way out, and again.
    if (playAgainButton) playAgainButton->SetActive(canPlayAgain);
    if (exitButton) exitButton->SetActive(true);
    // From here on Close works again. No wait lies between showing the exit button and this line,
    // so the button is never drawn while still refused.
    runningDisplay = false;
    routine_ = 0;
}

}  // namespace lk
