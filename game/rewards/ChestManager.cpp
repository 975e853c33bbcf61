/*
 * Runs the chest screen as a chain of button presses and timed routines. OpenChest starts a chest
 * or queues it; OpeningSequence brings it in and binds the button to RevealNext, which draws a
 * card and hands it to Reveal; Reveal ends by binding the button to Next, which goes on to another
 * card, the next queued chest or Close. The pill, the save and Close all work from current_.drawn.
 * The flight_ and count_ numbers keep late callbacks from finishing a newer wait. Load parks owed
 * chests in loadedOwed_ until ResumeOwed takes them over.
 */
#include "game/rewards/ChestManager.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Particles.h"
#include "engine/core/Format.h"
#include "engine/core/Plural.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/rewards/ChestDisplay.h"
#include "game/rewards/SpiritCounter.h"
#include "game/spirits/ForestSpirit.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/SpiritAvatar.h"
#include "presentation/UIManager.h"

#include <charconv>
#include <typeindex>

namespace lk {

namespace {

// Save and Load share this key; with another name, chests owed in existing saves would not be
// found.
constexpr const char* kOwedKey = "chestsOwed";

// A whole number and nothing else ("1", "-3"; not "", "x", "1.5", " 1").
bool WholeNumber(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    // Both tests are needed: "1.5" parses as 1 but stops at the dot, and a number too big for int
    // reaches the end with an error.
    return ec == std::errc() && p == end;
}

// Empty pieces are kept: "0,,2" gives "0", "" and "2", and an empty text gives one empty piece.
// Both callers drop those through WholeNumber or the colon test.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

void Show(Node* n, bool shown) {
    if (n) n->SetActive(shown);
}
template <class C>
void Show(C* c, bool shown) {
    // A widget is shown or hidden through its node. Null is skipped, so the manager also runs with
    // widgets not set.
    if (c) c->GetNode().SetActive(shown);
}

}  // namespace

ChestManager* ChestManager::Instance(GameContext& ctx) {
    return ctx.Instance<ChestManager>();
}

ChestManagerShared& ChestManager::Shared(GameContext& ctx) {
    return ctx.Statics<ChestManagerShared>();
}

void ChestManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(ChestManager)), this);
}

void ChestManager::OpenChests(const std::string& chestsSerialised) {
    if (chestsSerialised.empty()) return;
    for (const std::string& part : Split(chestsSerialised, ',')) {
        int chest = 0;
        if (WholeNumber(part, chest)) OpenChest(chest);
    }
}

void ChestManager::OpenChest(int chest) {
    GameContext& ctx = Ctx();
    // A chest kind the game does not have would be read past the end of the table.
    if (chest < 0 || chest >= static_cast<int>(chestTemplates.size())) {
        ctx.log.Warning(
            Format("There is no chest {0} (the game has {1}); it is skipped", chest, chestTemplates.size()));
        return;
    }
    // Counted after the range check, so a refused kind does not reach the summary.
    ++Shared(ctx).chestsOpened;
    // One stack entry serves the whole run of chests, so it is added only if the screen is not on
    // the stack yet.
    if (auto* ui = UIManager::Instance(ctx); ui && !ui->StackContains(indexID.Index(ctx)))
        ui->AddToStack(std::make_unique<UIGenericWrapper>([this] { Close(); }, indexID.Index(ctx)));
    if (opening) {
        chestQueue.push_back({chest, 0});
        // The last card of the open chest now leads on to this one.
        if (buttonText && buttonText->text == "Done") {
            // The button's action needs no change: it is already bound to Next, which looks at the
            // queue when pressed.
            buttonText->text = "Next";
            Show(moreButton, false);
        }
        return;
    }
    StartChest({chest, 0});
}

void ChestManager::StartChest(QueuedChest chest) {
    current_ = chest;
    // Set before the routine is started, so that another OpenChest queues its chest instead of
    // replacing this one.
    opening = true;
    if (sequence_) StopRoutine(sequence_);
    sequence_ = StartRoutine(OpeningSequence());
}

Routine ChestManager::OpeningSequence() {
    GameContext& ctx = Ctx();
    Show(moreButton, false);
    Show(button, false);
    onButtonPress = nullptr;
    opening = true;
    if (chestOverlay) {
        chestOverlay->SetActive(true);
        chestOverlay->SetAsLastSibling();
    }
    Show(revealObject, false);
    Show(spiritCounter, false);
    const Chest& chest = chestTemplates[static_cast<size_t>(current_.chest)];
    if (chestDisplay) chestDisplay->Setup(chest);
    totalToReveal = chest.spiritCount;
    // A resumed chest goes on where it stopped: with 2 of 5 cards drawn, index is 2 and the pill
    // counts 3 cards.
    index = current_.drawn;
    state = ChestState::Spawning;
    if (chestAnimator) chestAnimator->Play("ChestIn");
    ctx.PlaySound("ChestIn", 0.75f);
    // Until it opens, the pill says how many cards wait inside.
    if (countText) countText->text = FormatCount("{0} {0|card|cards}", totalToReveal - index);
    // The button stays hidden and without an action until the chest has dropped in, so a card
    // cannot be drawn early.
    co_await WaitRealtime(kChestInSeconds);
    state = ChestState::Ready;
    ShowMainButton("Open", [this] { RevealNext(); });
}

void ChestManager::RevealNext() {
    if (!opening || current_.drawn >= totalToReveal) return;
    onButtonPress = nullptr;
    // Taken before DrawCard raises drawn, so it is this card's place counted from 0; the third of
    // five shows as "3/5".
    index = current_.drawn;
    // The card is granted before its animation starts, so stopping Reveal halfway loses nothing
    // and a save made meanwhile does not owe it again.
    ForestSpirit* spirit = DrawCard();
    if (!spirit) {
        Ctx().log.Warning("A chest was opened with no spirits to draw");
        Close();
        return;
    }
    if (sequence_) StopRoutine(sequence_);
    sequence_ = StartRoutine(Reveal(spirit));
}

ForestSpirit* ChestManager::DrawCard() {
    auto* spirits = ForestSpiritManager::Instance(Ctx());
    ForestSpirit* spirit = spirits ? spirits->UnlockSpirit() : nullptr;
    // A failed draw is not counted, so the card stays owed.
    if (spirit) ++current_.drawn;
    return spirit;
}

Routine ChestManager::Reveal(ForestSpirit* spirit) {
    GameContext& ctx = Ctx();
    Show(button, false);
    if (countText) countText->text = Format("{0}/{1}", index + 1, totalToReveal);
    Show(revealObject, false);
    Show(spiritCounter, false);
    if (chestAnimator) chestAnimator->SetTrigger("Open");
    state = ChestState::Opening;
    // Lasts as long as the animator's "Opening" state, so the sprite changes to the open chest
    // when the shaking ends.
    co_await WaitRealtime(kOpenSeconds);

    ctx.PlaySound("ChestUnlock", 0.25f);
    if (chestDisplay) chestDisplay->OpenChest();
    if (openEffect) openEffect->Play();
    state = ChestState::Displaying;
    // The callbacks are made outside this routine: g++ 12 destroys some temporaries of a
    // co_await expression twice, so the waits only read members.
    StartFlight(*spirit);
    co_await WaitUntil([this] { return landed_; });

    ShowPlate(*spirit);
    co_await WaitRealtime(kPlateSeconds);

    StartCounter(*spirit);
    co_await WaitUntil([this] { return counted_; });

    // The queue counts too: after the last card of a chest the label is still "Next" if another
    // chest waits.
    const bool more = current_.drawn < totalToReveal || !chestQueue.empty();
    ShowMainButton(more ? "Next" : "Done", [this] { Next(); });
    Show(moreButton, !more);
    // The routine ends here, so its handle is dropped and later code does not try to stop it.
    sequence_ = 0;
}

void ChestManager::StartFlight(const ForestSpirit& spirit) {
    RemoveAvatar();
    // Counts as landed until a figure is really on its way; without a holder or an avatar, Reveal
    // would otherwise wait for ever.
    landed_ = true;
    if (!avatarHolder) return;
    avatar_ = SpiritAvatar::Create(Ctx(), avatarHolder, spirit, avatarScale);
    if (!avatar_) return;
    landed_ = false;
    // Where the figure starts and lands, on the canvas.
    const Vec2 from = revealFrom ? revealFrom->WorldPosition() : avatarHolder->WorldPosition();
    const Vec2 to = revealTo ? revealTo->WorldPosition() : avatarHolder->WorldPosition();
    // The callback remembers its own number. If flight 6 is replaced, RemoveAvatar makes flight_ 7
    // and the next flight is 8, so a late call from 6 changes nothing.
    const uint64_t flight = ++flight_;
    std::weak_ptr<void> alive = GetNode().AliveToken();
    avatar_->ChestOpen(from, to, [this, alive, flight] {
        // The token is tested first, because flight_ may not be read once the manager's node is
        // gone.
        if (!alive.expired() && flight == flight_) landed_ = true;
    });
}

void ChestManager::ShowPlate(const ForestSpirit& spirit) {
    if (nameText) {
        nameText->text = Format("Spirit of {0}\n<size=36><color=#{1}>{2}</color></size>", spirit.spiritName,
                                GetHexForTier(spirit.tier), TierName(spirit.tier));
        nameText->color = spirit.spiritColour;
    }
    if (spiritIcon) {
        spiritIcon->sprite = spirit.spiritIcon;
        spiritIcon->color = spirit.spiritColour;
    }
    Show(revealObject, true);
}

// Works like StartFlight: no counter means no wait, and the number in count_ shuts out older
// callbacks. The bar starts at currentCards - 1 because DrawCard has already granted the card.
void ChestManager::StartCounter(const ForestSpirit& spirit) {
    counted_ = true;
    if (!spiritCounter) return;
    counted_ = false;
    const uint64_t count = ++count_;
    std::weak_ptr<void> alive = GetNode().AliveToken();
    // The card just added fills in.
    spiritCounter->Display(spirit.currentCards - 1, ForestSpirit::GetCardsRequired(spirit.currentLevel + 1),
                           spirit.IsMaxLevel(), [this, alive, count] {
                               if (!alive.expired() && count == count_) counted_ = true;
                           });
}

void ChestManager::Next() {
    onButtonPress = nullptr;
    RemoveAvatar();
    if (current_.drawn < totalToReveal) {
        RevealNext();
    } else if (!chestQueue.empty()) {
        // Copied before pop_front, which destroys the front element.
        const QueuedChest next = chestQueue.front();
        chestQueue.pop_front();
        StartChest(next);
    } else {
        Close();
    }
}

void ChestManager::ShowMainButton(const std::string& label, std::function<void()> action) {
    if (buttonText) buttonText->text = label;
    onButtonPress = std::move(action);
    Show(button, true);
}

void ChestManager::PressButton() {
    if (!onButtonPress) return;
    auto action = onButtonPress;  // the action may replace itself
    action();
}

void ChestManager::PressMore() {
    // Closing first grants the cards still owed, so they are in place before onMore leads away.
    Close();
    if (onMore) onMore();
}

bool ChestManager::GrantCards(int count) {
    auto* spirits = ForestSpiritManager::Instance(Ctx());
    // Without a spirit manager this fails only if there were cards to give.
    if (!spirits) return count <= 0;
    for (int i = 0; i < count; ++i) spirits->UnlockSpirit();
    return true;
}

void ChestManager::Close() {
    GameContext& ctx = Ctx();
    const bool wasOpening = opening;
    // Every card not drawn yet goes to the spirits now, the queued chests' too.
    int owed = 0;
    // Must run before the fields below are cleared, since Owed reads them. An open chest of 5 with
    // 2 drawn and a queued chest of 3 make 3 + 3 = 6 cards.
    for (const QueuedChest& q : Owed()) {
        owed += chestTemplates[static_cast<size_t>(q.chest)].spiritCount - q.drawn;
    }
    chestQueue.clear();
    // Also empties what a waiting ResumeOwed would take, so chests granted here do not open later.
    loadedOwed_.clear();
    if (sequence_) StopRoutine(sequence_);
    sequence_ = 0;
    opening = false;
    current_ = {};
    onButtonPress = nullptr;
    state = ChestState::Done;
    // By now Owed returns nothing, so the cards being granted cannot be counted a second time.
    if (!GrantCards(owed)) ctx.log.Warning(Format("{0} chest cards found no spirits to go to", owed));
    RemoveAvatar();
    Show(spiritCounter, false);
    if (auto* ui = UIManager::Instance(ctx)) ui->RemoveFromStack(indexID.Index(ctx));
    if (wasOpening) ctx.PlaySound("Click", 0.5f);
    Show(chestOverlay, false);
}

void ChestManager::RemoveAvatar() {
    ++flight_;  // a figure on its way no longer counts
    if (avatar_) avatar_->GetNode().Destroy();
    avatar_ = nullptr;
}

std::vector<ChestManager::QueuedChest> ChestManager::Owed() const {
    std::vector<QueuedChest> owed;
    auto add = [&](const QueuedChest& q) {
        if (q.chest < 0 || q.chest >= static_cast<int>(chestTemplates.size())) return;
        if (q.drawn < chestTemplates[static_cast<size_t>(q.chest)].spiritCount) owed.push_back(q);
    };
    // The test matters: Close resets current_ to chest 0 with nothing drawn, which would otherwise
    // look like a full chest still owed.
    if (opening) add(current_);
    for (const QueuedChest& q : chestQueue) add(q);
    for (const QueuedChest& q : loadedOwed_) add(q);
    return owed;
}

std::string ChestManager::SerialiseOwed(const std::vector<QueuedChest>& owed) {
    std::string out;
    for (const QueuedChest& q : owed) {
        if (!out.empty()) out += ',';
        out += std::to_string(q.chest) + ":" + std::to_string(q.drawn);
    }
    return out;
}

// Skips malformed entries and keeps the rest: "0:1,x,2:-1,3:0" gives 0:1 and 3:0. Whether the kind
// exists is left to Load, which knows the templates.
std::vector<ChestManager::QueuedChest> ChestManager::ParseOwed(const std::string& text) {
    std::vector<QueuedChest> owed;
    if (text.empty()) return owed;
    for (const std::string& part : Split(text, ',')) {
        const size_t colon = part.find(':');
        QueuedChest q;
        if (colon == std::string::npos || !WholeNumber(part.substr(0, colon), q.chest) ||
            !WholeNumber(part.substr(colon + 1), q.drawn) || q.chest < 0 || q.drawn < 0)
            continue;
        owed.push_back(q);
    }
    return owed;
}

void ChestManager::Save(SaveDictionary& saveData) {
    saveData[kOwedKey] = SerialiseOwed(Owed());
}

void ChestManager::Load(const SaveDataWrapper& loadedData) {
    loadedOwed_.clear();
    for (const QueuedChest& q : ParseOwed(loadedData.LoadData(kOwedKey, std::string()))) {
        const bool known = q.chest < static_cast<int>(chestTemplates.size());
        if (!known) {
            Ctx().log.Warning(Format("The save owes chest {0}, which the game no longer has", q.chest));
            continue;
        }
        // A chest whose count is now no higher than the cards already drawn has nothing left to
        // give and is dropped.
        if (q.drawn < chestTemplates[static_cast<size_t>(q.chest)].spiritCount) loadedOwed_.push_back(q);
    }
    if (!loadedOwed_.empty()) StartRoutine(ResumeOwed());
}

void ChestManager::LoadDefault() {
    loadedOwed_.clear();
}

// Chests the last run left unfinished open again once the game is under way, from the card they
// stopped at.
Routine ChestManager::ResumeOwed() {
    co_await NextFrame();
    std::vector<QueuedChest> owed;
    // Moved out before the chests are queued; left in loadedOwed_, they would be counted twice by
    // Owed.
    owed.swap(loadedOwed_);
    GameContext& ctx = Ctx();
    // Goes round OpenChest, so resumed chests do not add to chestsOpened and keep their drawn
    // count. The first one starts and sets opening, which sends the others to the queue.
    for (const QueuedChest& q : owed) {
        if (auto* ui = UIManager::Instance(ctx); ui && !ui->StackContains(indexID.Index(ctx)))
            ui->AddToStack(std::make_unique<UIGenericWrapper>([this] { Close(); }, indexID.Index(ctx)));
        if (opening)
            chestQueue.push_back(q);
        else
            StartChest(q);
    }
}

}  // namespace lk
