#pragma once
#include "engine/core/Math.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "game/rewards/Chest.h"
#include "persistence/SaveData.h"
#include "presentation/UIScreen.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class Animator;
class Button;
class ChestDisplay;
class ForestSpirit;
class GameContext;
class Image;
class Node;
class ParticleBurst;
class SpiritAvatar;
class SpiritCounter;
class Text;

struct ChestManagerShared {
    int chestsOpened = 0;  // chests handed to the player this run, for the summary
};

// Opens chests of spirit cards: each card is drawn (and so granted) as it is revealed, flies out
// of the chest and fills its spirit's bar; chests given while one is open wait their turn.
// Closing the screen grants every card not yet drawn, so a chest always gives all its cards.
class ChestManager : public Component, public ISaveLoad {
  public:
    static constexpr float kChestInSeconds = 0.5f;
    static constexpr float kOpenSeconds = 0.375f;
    static constexpr float kPlateSeconds = 0.5f;

    // A chest waiting to be opened, or the open one: its kind and the cards already drawn.
    struct QueuedChest {
        int chest = 0;
        int drawn = 0;
    };

    static ChestManager* Instance(GameContext& ctx);
    static ChestManagerShared& Shared(GameContext& ctx);

    std::vector<Chest> chestTemplates;
    ChestDisplay* chestDisplay = nullptr;
    Animator* chestAnimator = nullptr;  // state "ChestIn", trigger "Open"
    Button* button = nullptr;
    Text* buttonText = nullptr;
    std::function<void()> onButtonPress;
    Button* moreButton = nullptr;
    std::function<void()> onMore;  // what the more-button leads to
    Node* revealObject = nullptr;  // the name plate
    Text* nameText = nullptr;
    Image* spiritIcon = nullptr;
    Text* countText = nullptr;
    SpiritCounter* spiritCounter = nullptr;
    Node* avatarHolder = nullptr;
    Node* revealFrom = nullptr;
    Node* revealTo = nullptr;
    float avatarScale = 2.2f;  // the flying figure, times its slot size
    ParticleBurst* openEffect = nullptr;
    Node* chestOverlay = nullptr;
    ChestState state = ChestState::Done;
    int totalToReveal = 2;
    int index = 0;
    std::deque<QueuedChest> chestQueue;
    bool opening = false;
    UIIndexID indexID;

    // "0,2,1": every whole number queued in turn, anything else skipped.
    void OpenChests(const std::string& chestsSerialised);
    void OpenChest(int chest);
    void PressButton();
    void PressMore();
    void Close();

    // The open chest and what it has drawn (meaningful while `opening`).
    const QueuedChest& Current() const { return current_; }
    SpiritAvatar* ShownAvatar() const { return avatar_; }

    // Cards not yet drawn are kept across a save, so that a kill in the middle of a chest loses
    // none of them; they come back as chests to open on the next start.
    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "ChestManager"; }

    // "0:1,2:0": kind and cards drawn of each chest still owed.
    static std::string SerialiseOwed(const std::vector<QueuedChest>& owed);
    static std::vector<QueuedChest> ParseOwed(const std::string& text);
    std::vector<QueuedChest> Owed() const;

  protected:
    void Awake() override;

  private:
    void StartChest(QueuedChest chest);
    void RevealNext();
    void Next();
    // One card of the open chest: drawn and granted now. Null when there are no spirits.
    ForestSpirit* DrawCard();
    bool GrantCards(int count);
    void RemoveAvatar();
    void ShowMainButton(const std::string& label, std::function<void()> action);
    Routine OpeningSequence();
    Routine Reveal(ForestSpirit* spirit);
    Routine ResumeOwed();
    void StartFlight(const ForestSpirit& spirit);
    void ShowPlate(const ForestSpirit& spirit);
    void StartCounter(const ForestSpirit& spirit);
    QueuedChest current_;
    SpiritAvatar* avatar_ = nullptr;
    bool landed_ = false, counted_ = false;
    uint64_t flight_ = 0, count_ = 0;  // which flight and which count the callbacks belong to
    uint64_t sequence_ = 0;
    std::vector<QueuedChest> loadedOwed_;
};

}  // namespace lk
