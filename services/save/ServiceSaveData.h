#pragma once
#include "engine/platform/DateTime.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace lk {

using SaveJson = nlohmann::ordered_json;

// A date and time as six plain ints; each reads 1 until set. Setting raises the day fields below 1 to
// 1 and the time fields below 0 to 0 (nothing is capped from above).
struct SerializableDateTime {
    int year = 1, month = 1, day = 1, hour = 1, minute = 1, second = 1;

    SerializableDateTime() = default;
    SerializableDateTime(int y, int mo, int d, int h, int mi, int s) {
        SetSerializableFields(y, mo, d, h, mi, s);
    }
    explicit SerializableDateTime(const DateTime& t) { SetSerializableFields(t); }
    void SetSerializableFields(int y, int mo, int d, int h, int mi, int s);
    void SetSerializableFields(const DateTime& t) {
        SetSerializableFields(t.year, t.month, t.day, t.hour, t.minute, t.second);
    }
    // Clamps the day fields again (writing them back) and builds the date.
    DateTime ToDateTime();

    SaveJson ToJson() const;
    static bool FromJson(const SaveJson& j, SerializableDateTime& out);
};

// Per-device snapshots of a record, each the JSON text of the record with an empty history.
struct SaveDataHistory {
    std::map<std::string, std::string> serializableHistory;
    // Replaces the device's entry; an empty device id leaves the history as it was.
    void AddEntry(const std::string& deviceId, const std::string& snapshotJson);
    const std::string* GetValue(const std::string& deviceId) const;
    void Clear() { serializableHistory.clear(); }
};

struct SaveDataExportOptions {
    bool makeAuthoritative = true;
    double version = 1000;
};

// The fields every service record stores, and its JSON form. A record class adds its own fields
// through WriteFields/ReadFields (there is no reflection to find them).
class SaveDataBase {
  public:
    SerializableDateTime serializableDateTime;
    SaveDataHistory saveDataHistory;
    std::string lastSaveDeviceId;
    std::string lastSavePlayerId;
    double version = 0;
    bool SaveToRemote = false;

    virtual ~SaveDataBase() = default;
    virtual void OnBeforeSerialize() {}
    virtual void OnAfterDeserialize() {}
    virtual void WriteFields(SaveJson& j) const = 0;
    // False when a field is there but of the wrong kind; missing fields keep their defaults.
    virtual bool ReadFields(const SaveJson& j) = 0;

    DateTime LastSaveDateTime() { return serializableDateTime.ToDateTime(); }
    double Version() const { return version; }
    void SetSaveVersion(double v) { version = v; }
    void SetSaveDataHistory(const SaveDataHistory& h) { saveDataHistory = h; }
    void ClearSaveDataHistory() { saveDataHistory.Clear(); }
    void OnAfterLoad() { OnAfterDeserialize(); }
    // Now, no ids, version 0, no history.
    void ResetBaseValues(const DateTime& now);

    std::string Serialize() const;
    // Reads `text` over this record; false (with the reason) when it is not a record.
    bool Deserialize(const std::string& text, std::string& error);

  protected:
    SaveJson BaseJson() const;
};

// The typed record: T is the record's own class, copyable.
template <class T>
class SaveData : public SaveDataBase {
  public:
    // Stamps the record and keeps a snapshot of itself (without its history) under the device.
    void OnBeforeSave(const std::string& deviceId, const std::string& playerId) {
        lastSaveDeviceId = deviceId;
        lastSavePlayerId = playerId;
        T copy = static_cast<const T&>(*this);
        copy.ClearSaveDataHistory();
        saveDataHistory.AddEntry(deviceId, copy.Serialize());
        OnBeforeSerialize();
    }
    bool TryGetHistoryValue(const std::string& deviceId, T& out) const {
        const std::string* text = saveDataHistory.GetValue(deviceId);
        std::string error;
        return text && out.Deserialize(*text, error);
    }
    // Copies the fields the record class declares, not the base fields.
    static void CopyFields(const T& from, T& to) { T::CopyOwnFields(from, to); }
};

}  // namespace lk
