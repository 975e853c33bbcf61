#pragma once
#include "services/save/ServiceSaveData.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class Component;
class Prefs;

// The local store of the framework's records: one JSON text per data key.
class SaveControllerLocal {
  public:
    virtual ~SaveControllerLocal() = default;
    virtual bool LoadText(const std::string& key, std::string& out) = 0;
    virtual void Save(const std::string& key, const std::string& text) = 0;
    virtual bool HasData(const std::string& key) = 0;
    virtual void DeleteData(const std::string& key) = 0;
    void DeleteAllData(const std::vector<std::string>& keys) {
        for (const auto& k : keys) DeleteData(k);
    }
    void Save(const std::string& key, const SaveDataBase& record) { Save(key, record.Serialize()); }
    // False with the reason when the stored text is missing or is not such a record.
    template <class T>
    bool Load(const std::string& key, T& out, std::string& error) {
        std::string text;
        if (!LoadText(key, text)) {
            error = "nothing stored";
            return false;
        }
        return out.Deserialize(text, error);
    }
    // Set by the manager before the handlers are made.
    GameContext* ctx = nullptr;
};

// Records as strings in the preferences store, under the data key itself. Writing the store to disk
// is left to whoever saves the preferences (the app does, on pause and quit).
class SaveControllerLocalPreferences : public SaveControllerLocal {
  public:
    bool LoadText(const std::string& key, std::string& out) override;
    void Save(const std::string& key, const std::string& text) override;
    bool HasData(const std::string& key) override;
    void DeleteData(const std::string& key) override;
    using SaveControllerLocal::Save;

  private:
    Prefs* Store();
};

// The untyped face of a handler.
class ISaveHandler {
  public:
    virtual ~ISaveHandler() = default;
    virtual std::string DataKey() const = 0;
    virtual std::string ClassName() const = 0;
    virtual void ResetSaveToDefault() = 0;
    virtual bool HasSave() = 0;
    virtual void SetSaveController(GameContext& ctx, SaveControllerLocal* controller) = 0;
    virtual void OnSceneLoaded(const std::vector<Component*>& sceneComponents) = 0;
    // False (and logged) when the stored text does not read: nothing is applied then.
    virtual bool UpdateGameStateFromSave() = 0;
    virtual bool SaveGameState() = 0;
    virtual bool TryGetSerializedDataFromSave(std::string& json, const SaveDataExportOptions* options) = 0;
};

// The device id a save is stamped with: a random id made once per install and kept in the
// preferences. Never anything read from the hardware.
std::string ServiceDeviceId(GameContext& ctx);
DateTime ServiceNow(GameContext& ctx);
void ServiceSaveError(GameContext& ctx, const std::string& text);

// The base of every handler, for record class T.
template <class T>
class SaveHandler : public ISaveHandler {
  public:
    std::string DataKey() const override { return ClassName(); }
    void SetSaveController(GameContext& ctx, SaveControllerLocal* controller) override {
        ctx_ = &ctx;
        controller_ = controller;
    }
    void OnSceneLoaded(const std::vector<Component*>& components) override {
        sceneComponents_ = components;
        OnSceneLoaded();
    }
    bool HasSave() override { return controller_ && controller_->HasData(DataKey()); }
    bool UpdateGameStateFromSave() override {
        if (!CanCurrentlyReadGameState()) return true;
        if (HasSave()) {
            T record;
            if (!Load(record)) return false;
            ApplyDataToGameState(record);
        } else if (auto d = DefaultData()) {
            ApplyDataToGameState(*d);
        }
        return true;
    }
    bool SaveGameState() override {
        if (!CanCurrentlyReadGameState()) return true;
        T record = GetSaveDataFromGameState();
        Save(record);
        return true;
    }
    bool TryGetSerializedDataFromSave(std::string& json, const SaveDataExportOptions* options) override {
        T record;
        if (!HasSave() || !Load(record)) return false;
        if (options) {
            if (options->makeAuthoritative) {
                record.ClearSaveDataHistory();
                record.ResetBaseValues(ServiceNow(*ctx_));
            }
            record.SetSaveVersion(options->version);
        }
        json = record.Serialize();
        return true;
    }
    void ResetSaveToDefault() override {
        if (auto d = DefaultData()) Save(*d);
    }
    double CurrentDataSaveVersion() const { return currentDataSaveVersion_; }

  protected:
    virtual std::optional<T> DefaultData() { return std::nullopt; }
    virtual void OnSceneLoaded() {}
    virtual bool CanCurrentlyReadGameState() = 0;
    virtual void ApplyDataToGameState(const T& record) = 0;
    virtual T GetSaveDataFromGameState() = 0;
    virtual bool OnlySaveLocally() const { return false; }

    // Counts the save into the record's version and stamps it, then writes it under the data key.
    void Save(T& record) {
        // Records are made afresh for each save, so their date is the save's.
        record.serializableDateTime.SetSerializableFields(ServiceNow(*ctx_));
        currentDataSaveVersion_ += 1;
        record.SetSaveVersion(currentDataSaveVersion_);
        record.OnBeforeSave(ServiceDeviceId(*ctx_), "");
        controller_->Save(DataKey(), record);
    }
    bool HasLocalSavedData() { return HasSave(); }
    bool TryGetLocalSavedData(T& out) { return HasSave() && Load(out); }

    GameContext& Ctx() { return *ctx_; }
    const std::vector<Component*>& SceneComponents() const { return sceneComponents_; }

  private:
    bool Load(T& record) {
        std::string error;
        if (!controller_->Load(DataKey(), record, error)) {
            ServiceSaveError(*ctx_, "The saved record \"" + DataKey() + "\" cannot be read: " + error);
            return false;
        }
        currentDataSaveVersion_ = record.Version();
        return true;
    }

    GameContext* ctx_ = nullptr;
    SaveControllerLocal* controller_ = nullptr;
    std::vector<Component*> sceneComponents_;
    double currentDataSaveVersion_ = 0;
};

}  // namespace lk
