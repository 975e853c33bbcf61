/*
 * Turns the time a player was away into gold and either pays it at once or offers it on the
 * welcome-back card. A return reaches CalculateEarnings, which pays directly or goes through
 * OpenMenu to the WaitOpen routine; that waits for a free screen, and OpenScreen then shows the
 * doubled amount until CollectInto pays it. The waiting gold lives in amount: isOpening is true
 * from the start of the wait until the gold is settled, screenShown_ only once the card is up.
 * Code that pays clears amount and these flags first, so the same gold can't be paid twice.
 */
#include "game/economy/TimeSinceAwayHandler.h"

#include "engine/anim/Particles.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/CurrencyBlast.h"
#include "persistence/SaveManager.h"
#include "persistence/SaveRange.h"
#include "presentation/Palette.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <cmath>
#include <typeindex>

namespace lk {

TimeSinceAwayHandler* TimeSinceAwayHandler::Instance(GameContext& ctx) {
    return ctx.Instance<TimeSinceAwayHandler>();
}
TimeSinceAwayShared& TimeSinceAwayHandler::Shared(GameContext& ctx) {
    return ctx.Statics<TimeSinceAwayShared>();
}

double TimeSinceAwayHandler::CreditedSeconds(double seconds) {
    double h = seconds / 3600;
    if (h < 8) return seconds;
    // Each further two hours count half as much as the two before; the credit never reaches 10 hours.
    double credit = 28800, step = 1800;
    // The passes add 3600, 1800, 900 and so on, a series that stays under 7200, which is why the
    // credit stays under 36000 seconds. An absence of 12 hours makes five passes to 35775, and the
    // last two hours at a step of 56.25 bring it to 35887.5.
    while (h > 2) {
        credit += 2 * step;
        h -= 2;
        step /= 2;
    }
    return credit + step * h;
}

std::string TimeSinceAwayHandler::AwayText(double seconds) {
    // Negative, NaN and infinite times read as 0, since casting NaN or infinity to an integer is
    // undefined. Only the two largest units are told: 97500 seconds give "1d 3h" and the 5 minutes
    // are dropped.
    const long long s = seconds > 0 && std::isfinite(seconds) ? static_cast<long long>(seconds) : 0;
    const long long d = s / 86400, h = s / 3600 % 24, m = s / 60 % 60;
    if (d > 0) return Format("{0}d {1}h", d, h);
    if (h > 0) return Format("{0}h {1}m", h, m);
    if (m > 0) return Format("{0}m", m);
    return Format("{0}s", s);
}

void TimeSinceAwayHandler::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(TimeSinceAwayHandler)), this);
}

void TimeSinceAwayHandler::OnEnable() {
    // Clearing first keeps a second enable from subscribing twice, which would pay each absence
    // twice.
    subs.Clear();
    subs.Add(SaveManager::OnReturnToGame(Ctx()),
             [this](double seconds, bool firstTimeOpen) { CalculateEarnings(seconds, firstTimeOpen); });
    subs.Add(SaveManager::Shared(Ctx()).OnQuitting, [this] { SettleBeforeQuit(); });
    // Going away marks where the game stands, saved or not (a game without a save folder).
    subs.Add(Ctx().onApplicationPause, [this](bool paused) {
        if (paused) mark_ = AbsenceMark::Take(Ctx());
    });
}

void TimeSinceAwayHandler::OnDisable() {
    subs.Clear();
}

double TimeSinceAwayHandler::Gps() {
    if (goldPerSecond) return goldPerSecond();
    auto* gm = GameManager::Instance(Ctx());
    return gm ? gm->GetTotalGPS() : 0;
}

bool TimeSinceAwayHandler::MainGame() {
    // The hook decides when it is set. Without a game manager the answer is true, so the card can
    // still open in a scene that has no board.
    if (inMainGame) return inMainGame();
    auto* gm = GameManager::Instance(Ctx());
    return !gm || gm->CurrentState() == GameState::MainGame;
}

void TimeSinceAwayHandler::PayNow(double gold) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts.
    if (!(gold > 0) || !std::isfinite(gold)) return;
    if (auto* cc = CurrencyController::Instance(Ctx())) cc->AddCurrency(gold, CurrencyType::Gold);
    Shared(Ctx()).paidThisRun += gold;
}

void TimeSinceAwayHandler::CalculateEarnings(double seconds, bool firstTimeOpen) {
    // A clock that went back is no absence.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    const double credit = CreditedSeconds(seconds);
    // Only a return within 300 seconds earns the full rate; a first open earns the offline rate
    // however short the absence was. With offlineMult at 1, an hour away at 50 gold per second
    // gives 3600 * 50 * 0.1 = 18000, which the card then doubles to 36000.
    const double rate = seconds < kShortAbsenceSeconds && !firstTimeOpen
                            ? 1.0
                            : static_cast<double>(offlineMult) * OfflineIncomeMult;
    const double earned = credit * Gps() * rate;
    // While gold is still waiting, the story keeps its earlier starting point, because the card
    // then tells about both absences together.
    if (!isOpening) {
        // A new story starts at the leaving the last save recorded; the board's catch-up that
        // follows this return counts into it.
        storyFrom_ = mark_;
        if (auto* gm = GameManager::Instance(Ctx())) gm->returnSpawnsOwed = gm->returnSpawnsPlaced = 0;
    }
    if (seconds > kShortAbsenceSeconds && MainGame()) {
        // Adds to the time already waiting, so that the card's text covers the same absences as
        // its amount.
        awaySeconds_ = isOpening ? awaySeconds_ + seconds : seconds;
        OpenMenu(earned, firstTimeOpen);
    } else {
        // Short absences end here, and so do long ones that end outside the main game; this gold
        // is not doubled.
        PayNow(earned);
    }
}

void TimeSinceAwayHandler::OpenMenu(double earned, bool freshOpen) {
    // Nothing is paid on this path: with the tutorial unfinished the earned gold is dropped, not
    // kept for later.
    if (!(earned > 0) || !std::isfinite(earned) || (tutorialCompleted && !tutorialCompleted())) {
        Ctx().log.Info("Cancelling");
        return;
    }
    // OpenScreen doubles amount once, when the card appears. Gold that comes later has to be
    // doubled here, while gold that comes before is doubled with the rest: 100 shown as 200 plus a
    // further 50 makes 300.
    if (isOpening) {
        // Another absence before the last was collected: both are owed, on the one screen.
        amount += screenShown_ ? 2 * earned : earned;
        ShowAmount();
        return;
    }
    amount = earned;
    openRoutine_ = StartRoutine(WaitOpen(freshOpen));
}

Routine TimeSinceAwayHandler::WaitOpen(bool waitForSplash) {
    isOpening = true;
    // Shared between this routine and cancelAction, so the flag stays valid whichever of the two
    // is dropped first. Cancelling only sets it; the loop below reads it on a later pass.
    auto record = std::make_shared<PendingOpen>();
    cancelAction = [record] { record->cancelled = true; };
    // A fresh open waits for the splash screen to finish. Other returns, or a game without that
    // hook, wait half a second instead.
    if (waitForSplash && splashFinished) {
        while (!splashFinished()) co_await NextFrame();
        record->waiting = false;
    } else {
        co_await WaitRealtime(0.5);
    }
    // Looks once a second until no other screen is open, so the card doesn't cover something the
    // player is using. Without a UI manager the way counts as clear.
    for (;;) {
        auto* ui = UIManager::Instance(Ctx());
        if (!ui || ui->IsScreenClear()) {
            openRoutine_ = 0;  // what follows may end the flow; this routine is done either way
            // With no card to show, the gold is paid undoubled. The fields are reset before
            // PayNow, so a save made during the payment doesn't also record the gold as pending.
            if (amount <= 0 || UIManager::Shared(Ctx()).allLocked || !screen) {
                const double gold = amount;
                amount = 0;
                isOpening = false;
                PayNow(gold);
            } else {
                OpenScreen();
            }
            break;
        }
        // A cancel that takes effect before the card was shown gives up the gold.
        if (record->cancelled) {
            openRoutine_ = 0;
            isOpening = false;
            amount = 0;
            break;
        }
        co_await WaitRealtime(1);
    }
}

void TimeSinceAwayHandler::OpenScreen() {
    // The doubling is unconditional and happens once per card. The button and text that offer it
    // are hidden below, and the ribbon that says it is done is shown.
    amount *= 2;
    // Has to be set before ShowAmount, which tells the story only when the card counts as shown.
    screenShown_ = true;
    ShowAmount();
    if (doubleText) doubleText->SetActive(false);
    if (doubleButton) doubleButton->SetActive(false);
    if (alreadyDoubled) alreadyDoubled->SetActive(true);
    if (loadingObj) loadingObj->SetActive(false);
    screen->Open();
    if (!screen->IsOpen()) Collect();  // refused to open: the gold is paid all the same
}

void TimeSinceAwayHandler::ShowAmount() {
    if (earnedText) earnedText->text = CurrencyController::FormatToString(amount);
    if (displayText)
        displayText->text =
            Format("You were away for {0}.\nYour monsters kept fighting and earned:", AwayText(awaySeconds_));
    if (screenShown_) TellStory();
}

void TimeSinceAwayHandler::TellStory() {
    story_ = AbsenceStory::Gather(Ctx(), storyFrom_, awaySeconds_, amount);
    const std::vector<AbsenceStory::Line> lines = story_.Lines();
    for (size_t i = 0; i < storyTexts.size(); ++i) {
        const bool shown = i < lines.size();
        // The row is the parent of the text and its icon, so switching it off hides both. Rows
        // past the last line are hidden, and lines past the last row are not shown.
        Node* row = storyTexts[i] ? storyTexts[i]->GetNode().Parent() : nullptr;
        if (row) row->SetActive(shown);
        if (!shown) continue;
        storyTexts[i]->text = lines[i].text;
        if (i < storyIcons.size() && storyIcons[i]) storyIcons[i]->sprite = lines[i].icon;
    }
}

void TimeSinceAwayHandler::Collect() {
    CollectInto(true);
}

void TimeSinceAwayHandler::CollectInto(bool flyCoins) {
    // This guard also makes a repeated call harmless: the first one clears both flags, so a second
    // finds nothing to pay.
    if (!isOpening && !screenShown_) return;  // nothing waits
    GameContext& c = Ctx();
    // Stops a wait still in progress, which would otherwise go on to open a card with nothing on
    // it.
    if (openRoutine_) StopRoutine(openRoutine_);
    openRoutine_ = 0;
    isOpening = false;
    screenShown_ = false;
    cancelAction = nullptr;
    if (loadingObj) loadingObj->SetActive(false);
    c.PlaySound("Purchase", 0.75f);
    if (coinParticles) coinParticles->Play();
    // Taken into a local and zeroed before the payment and the event below, so whatever they
    // trigger sees no gold waiting.
    const double gold = amount;
    amount = 0;
    awaySeconds_ = 0;
    if (auto* gm = GameManager::Instance(c)) gm->returnSpawnsOwed = gm->returnSpawnsPlaced = 0;
    if (gold > 0 && std::isfinite(gold)) {
        if (flyCoins) {
            // The coins start at the amount on the card, or at a fixed point when there is no such
            // text.
            const Vec2 from = earnedText ? earnedText->GetNode().WorldPosition() : Vec2{540, 960};
            CurrencyBlast::AddGold(c, gold, from);
            // PayNow does this count itself; the flying coins don't go through it, so the total is
            // kept up here.
            Shared(c).paidThisRun += gold;
        } else {
            PayNow(gold);
        }
    }
    Shared(c).OnCompleteFlow.Raise();
    // Closing comes last because Build subscribes Collect to the card's onClose. With the flags
    // already cleared, that call returns at once.
    if (screen && screen->IsOpen()) screen->Close();
}

void TimeSinceAwayHandler::Cancel() {
    // Once on screen the gold is the player's, however the screen goes away.
    if (screenShown_) {
        Collect();
        return;
    }
    if (cancelAction) cancelAction();
}

// Leaves no gold waiting when the game quits. A card on screen pays its doubled amount; gold still
// waiting for a free screen is paid undoubled, without the sound or the completion event.
void TimeSinceAwayHandler::SettleBeforeQuit() {
    if (screenShown_) {
        CollectInto(false);  // straight into the balance: no coins fly after the last save
    } else if (isOpening) {
        if (openRoutine_) StopRoutine(openRoutine_);
        openRoutine_ = 0;
        isOpening = false;
        const double gold = amount;
        amount = 0;
        PayNow(gold);
    }
}

void TimeSinceAwayHandler::Save(SaveDictionary& saveData) {
    // Gold shown but not yet collected survives the app being killed in the background.
    saveData[kPendingKey] = isOpening || screenShown_ ? amount : 0.0;
    // Each save moves the mark forward. That is why CalculateEarnings copies it to storyFrom_ on
    // return: later saves must not shift the start of the story.
    mark_ = AbsenceMark::Take(Ctx());
    if (mark_.set) saveData[kMarkKey] = mark_.ToText();
}

void TimeSinceAwayHandler::Load(const SaveDataWrapper& loadedData) {
    mark_ = AbsenceMark::FromText(loadedData.LoadData(kMarkKey, std::string()));
    const double pending = SaveRange(loadedData, Ctx().log).Amount(kPendingKey, 0.0);
    // Gold left over from the last run is paid straight to the balance; it doesn't open the card
    // again.
    if (pending > 0) StartRoutine(PayWhenLoaded(pending));
}

Routine TimeSinceAwayHandler::PayWhenLoaded(double gold) {
    // After the whole load, so that the balances it adds to are the loaded ones.
    co_await NextFrame();
    Ctx().log.Info("Paying the time-away gold that was not collected last time");
    PayNow(gold);
}

void TimeSinceAwayHandler::LoadDefault() {
    mark_ = {};
    amount = 0;
    isOpening = false;
    screenShown_ = false;
}

TimeSinceAwayHandler* TimeSinceAwayHandler::Build(GameContext&, Node* managers, Node* screens) {
    auto* handler = managers->AddChild("TimeSinceAwayHandler")->AddComponent<TimeSinceAwayHandler>();
    // Without a parent for the card, screen stays null and WaitOpen pays the gold directly.
    if (!screens) return handler;

    ui::CardScreen card = ui::Card(screens, "WelcomeBack", "Welcome Back!", {900, 1500});
    Node* body = card.body;  // 820 x 1300
    handler->screen = card.screen;
    handler->displayText = ui::Label(body, "Message", {0, -540}, {780, 150}, "", 42, palette::Ink, true);
    handler->displayText->outlineWidth = 0;
    handler->displayText->minFontSize = 36;

    Image* well =
        ui::Panel(body, "Earned", {0, -330}, {700, 230}, palette::Night.Shade(0.1f), palette::Night, 40, 0);
    well->raycastTarget = false;
    well->outlineColor = palette::GoldDark;
    Node* wellNode = &well->GetNode();
    ui::Icon(wellNode, "Coin", {-240, -6}, {150, 150}, "coin");
    handler->earnedText = ui::Label(wellNode, "Amount", {70, -6}, {440, 150}, "0", 96, palette::Gold, true);
    handler->earnedText->wrap = false;
    handler->earnedText->minFontSize = 40;

    Image* ribbon = ui::Panel(body, "AlreadyDoubled", {0, -190}, {360, 76}, palette::Green.Shade(0.1f),
                              palette::GreenDark, 38, 4);
    ribbon->raycastTarget = false;
    ui::Label(&ribbon->GetNode(), "Text", {0, -2}, {330, 64}, "x2 Doubled!", 42, colors::White, true);
    handler->alreadyDoubled = &ribbon->GetNode();

    // The story: one line for each thing that happened or waits, hidden when there is less to tell.
    constexpr float kLine = 76;
    const float storyTop = -130;
    // The centre is placed so that the top edge lands on storyTop: -130 + 76 * 7 / 2 + 10 = 146,
    // and half the height of 552 above that is -130. The 20 extra units leave a margin of 10 above
    // and below the lines.
    Image* story = ui::Panel(body, "Story", {0, storyTop + kLine * kStoryLines / 2 + 10},
                             {780, kLine * kStoryLines + 20}, palette::ParchmentDark.Shade(0.12f),
                             palette::ParchmentDark, 30, 0);
    story->raycastTarget = false;
    Node* storyNode = &story->GetNode();
    for (size_t i = 0; i < kStoryLines; ++i) {
        Node* line = storyNode->AddChild("Line" + std::to_string(i));
        // Lines are centred around the panel's middle: the first sits at -266 + 38 = -228, the
        // last at 228.
        line->position = {0, -kLine * kStoryLines / 2 + kLine * (static_cast<float>(i) + 0.5f)};
        line->size = {760, kLine};
        // Icons and texts are added in step, since TellStory pairs them by index.
        handler->storyIcons.push_back(ui::Icon(line, "Icon", {-342, 0}, {56, 56}, "star", palette::Dusk));
        Text* t =
            ui::Label(line, "Text", {36, 0}, {690, kLine - 8}, "", 38, palette::Ink, true, HAlign::Left);
        t->outlineWidth = 0;
        t->wrap = false;
        t->minFontSize = 36;
        handler->storyTexts.push_back(t);
        line->SetActive(false);
    }

    Node* burst = body->AddChild("CoinBurst");
    burst->position = {0, -330};
    handler->coinParticles = burst->AddComponent<ParticleBurst>();
    handler->coinParticles->colors = {palette::Gold, palette::GoldDark, Color::RGB(0xfff1a8)};
    handler->coinParticles->shape = ParticleShape::Circle;
    handler->coinParticles->burstCount = 36;
    handler->coinParticles->sizeMin = 14;
    handler->coinParticles->sizeMax = 30;

    Button* collect = ui::PillButton(body, "Collect", {0, 560}, {440, 140}, "Collect", palette::Green,
                                     [handler] { handler->Collect(); });
    collect->clickSound.clear();  // collecting has its own sound
    // However the card goes away (its close button, the back key, any forced close), the gold is paid.
    card.screen->onClose.Subscribe([handler] { handler->Collect(); });
    return handler;
}

}  // namespace lk
