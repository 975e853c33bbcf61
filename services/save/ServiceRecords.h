#pragma once
#include "services/save/SaveHandler.h"

#include <functional>
#include <string>
#include <vector>

namespace lk {

class Component;

// The player's answer to the terms, as the framework keeps it.
class SaveDataGDPR : public SaveData<SaveDataGDPR> {
  public:
    bool hasGivenConsent = false;
    void WriteFields(SaveJson& j) const override { j["hasGivenConsent"] = hasGivenConsent; }
    bool ReadFields(const SaveJson& j) override;
    static void CopyOwnFields(const SaveDataGDPR& from, SaveDataGDPR& to) {
        to.hasGivenConsent = from.hasGivenConsent;
    }
};

// Where the consent record meets the live consent. Until the consent manager plugs itself in (read and
// apply), the answer lives here.
struct GDPRSaveLink {
    bool hasGivenConsent = false;
    std::function<bool()> read;       // the live HasGivenConsent
    std::function<void(bool)> apply;  // the live UpdateConsentState
    static GDPRSaveLink& Of(GameContext& ctx);
};

class SaveHandlerGDPR : public SaveHandler<SaveDataGDPR> {
  public:
    std::string ClassName() const override { return "SaveHandlerGDPR"; }
    std::string DataKey() const override { return "SaveDataGDPR"; }

  protected:
    std::optional<SaveDataGDPR> DefaultData() override { return SaveDataGDPR{}; }
    bool CanCurrentlyReadGameState() override { return true; }
    void ApplyDataToGameState(const SaveDataGDPR& record) override;
    SaveDataGDPR GetSaveDataFromGameState() override;
};

// The ids of the run-once pieces of logic that have run on this install.
class SaveDataOneTimeLogic : public SaveData<SaveDataOneTimeLogic> {
  public:
    std::vector<std::string> completedHandlerIds;
    void WriteFields(SaveJson& j) const override { j["completedHandlerIds"] = completedHandlerIds; }
    bool ReadFields(const SaveJson& j) override;
    static void CopyOwnFields(const SaveDataOneTimeLogic& from, SaveDataOneTimeLogic& to) {
        to.completedHandlerIds = from.completedHandlerIds;
    }
};

class SaveHandlerOneTimeLogic : public SaveHandler<SaveDataOneTimeLogic> {
  public:
    std::string ClassName() const override { return "SaveHandlerOneTimeLogic"; }

  protected:
    bool CanCurrentlyReadGameState() override { return true; }
    void ApplyDataToGameState(const SaveDataOneTimeLogic& record) override;
    SaveDataOneTimeLogic GetSaveDataFromGameState() override;
};

// A scene component with a piece of logic to run once per install.
class IOneTimeLogicHandler {
  public:
    virtual ~IOneTimeLogicHandler() = default;
    virtual std::string OneTimeLogicHandlerId() const = 0;
    // Calls onComplete(*this) when its work is done (now or later).
    virtual void BeginOneTimeLogic(std::function<void(IOneTimeLogicHandler&)> onComplete) = 0;
};

struct OneTimeLogicState {
    bool initialized = false;
    std::vector<std::string> CompletedOneTimeLogicHandlerIds;
};

struct OneTimeLogicManager {
    static OneTimeLogicState& State(GameContext& ctx);
    // At start: an empty list, and a look at every scene that loads.
    static void Initialize(GameContext& ctx);
    static void SetCompletedOneTimeLogicHandlerIds(GameContext& ctx, std::vector<std::string> ids);
    static void OnOneTimeLogicHandlerComplete(GameContext& ctx, IOneTimeLogicHandler& handler);
    static void OnLoadedScene(GameContext& ctx, const std::vector<Component*>& components);
};

// Someone else's copy of the remote store's accessors; nothing in the game uses it. On this build it
// maps straight onto the preferences.
class CloudAccessorPreferences {
  public:
    explicit CloudAccessorPreferences(GameContext& ctx) : ctx_(ctx) {}
    void Synchronize() {}
    void ResetData() {}
    void SetInt(const std::string& key, int v);
    void SetString(const std::string& key, const std::string& v);
    int GetInt(const std::string& key);
    std::string GetString(const std::string& key);

  private:
    GameContext& ctx_;
};

}  // namespace lk
