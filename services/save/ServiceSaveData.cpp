/*
 * Turns save records into JSON text and back. Serialize writes the base fields and then lets the
 * derived record add its own; Deserialize checks the kind of each field it reads, in the same
 * order, and finishes with OnAfterLoad. Dates travel as six plain numbers, held to their lower
 * bounds when set and to upper bounds only when they become a DateTime.
 */
#include "services/save/ServiceSaveData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lk {

namespace {
bool ReadInt(const SaveJson& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (it->is_number_integer()) {
        // Read as 64 bits so that 3000000000, too large for an int, is refused here instead of
        // being narrowed to another number.
        const auto v = it->get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}
}  // namespace

// Only lower bounds are held here: month 0 becomes 1, while month 13 stays until ToDateTime.
void SerializableDateTime::SetSerializableFields(int y, int mo, int d, int h, int mi, int s) {
    year = std::max(y, 1);
    month = std::max(mo, 1);
    day = std::max(d, 1);
    hour = std::max(h, 0);
    minute = std::max(mi, 0);
    second = std::max(s, 0);
}

DateTime SerializableDateTime::ToDateTime() {
    // The raised values are written back to the fields, so the call can change the object.
    year = std::max(year, 1);
    month = std::max(month, 1);
    day = std::max(day, 1);
    // A field past its range (month 13, hour 30) is held to the last valid day or carried over as
    // time, never turned into a date that does not exist.
    const int y = std::min(year, 9999);
    const int m = std::min(month, 12);
    // Year and month are settled first because the day's limit depends on them: day 31 of month 2
    // in 2023 becomes 28 February.
    const DateTime t(y, m, std::min(day, DateTime::DaysInMonth(y, m)));
    // Time past its range carries into the date: 31 December 2023 with hour 30 gives 1 January
    // 2024, 06:00.
    return t.AddSeconds(static_cast<double>(std::min(hour, 1000000)) * 3600.0 +
                        static_cast<double>(std::min(minute, 1000000)) * 60.0 + std::min(second, 1000000));
}

SaveJson SerializableDateTime::ToJson() const {
    SaveJson j = SaveJson::object();
    j["year"] = year;
    j["month"] = month;
    j["day"] = day;
    j["hour"] = hour;
    j["minute"] = minute;
    j["second"] = second;
    return j;
}

bool SerializableDateTime::FromJson(const SaveJson& j, SerializableDateTime& out) {
    if (!j.is_object()) return false;
    // Read into a temporary, so a bad field leaves out untouched; a missing one takes the
    // temporary's default.
    SerializableDateTime t;
    if (!ReadInt(j, "year", t.year) || !ReadInt(j, "month", t.month) || !ReadInt(j, "day", t.day) ||
        !ReadInt(j, "hour", t.hour) || !ReadInt(j, "minute", t.minute) || !ReadInt(j, "second", t.second))
        return false;
    out.SetSerializableFields(t.year, t.month, t.day, t.hour, t.minute, t.second);
    return true;
}

void SaveDataHistory::AddEntry(const std::string& deviceId, const std::string& snapshotJson) {
    // The device id is the key, so an entry without one is dropped, and a later snapshot from the
    // same device replaces the earlier one.
    if (deviceId.empty()) return;
    serializableHistory[deviceId] = snapshotJson;
}

// The pointer leads into the history itself, so it must not be used after a reset or a new
// Deserialize clears the entries.
const std::string* SaveDataHistory::GetValue(const std::string& deviceId) const {
    auto it = serializableHistory.find(deviceId);
    return it == serializableHistory.end() ? nullptr : &it->second;
}

// SaveToRemote and the derived record's fields are left alone. SaveHandler sets the export version
// after this call, since the version returns to 0 here.
void SaveDataBase::ResetBaseValues(const DateTime& now) {
    serializableDateTime.SetSerializableFields(now);
    lastSaveDeviceId.clear();
    lastSavePlayerId.clear();
    version = 0;
    saveDataHistory.Clear();
}

SaveJson SaveDataBase::BaseJson() const {
    SaveJson j = SaveJson::object();
    j["serializableDateTime"] = serializableDateTime.ToJson();
    SaveJson hist = SaveJson::object();
    for (const auto& [device, text] : saveDataHistory.serializableHistory) hist[device] = text;
    j["saveDataHistory"] = SaveJson{{"serializableHistory", hist}};
    j["lastSaveDeviceId"] = lastSaveDeviceId;
    j["lastSavePlayerId"] = lastSavePlayerId;
    j["version"] = version;
    j["SaveToRemote"] = SaveToRemote;
    return j;
}

std::string SaveDataBase::Serialize() const {
    SaveJson j = BaseJson();
    // Written after the base fields, so a derived field with the same name would replace the base
    // one.
    WriteFields(j);
    // Bytes that are not valid UTF-8 are replaced; the strict default would throw on them.
    return j.dump(-1, ' ', false, SaveJson::error_handler_t::replace);
}

// Fields are filled in as they are checked, so after a false return the record may be half read
// and must not be applied. SaveHandler gives up on it at that point.
bool SaveDataBase::Deserialize(const std::string& text, std::string& error) {
    const SaveJson j = SaveJson::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    auto bad = [&](const char* field) {
        error = std::string("field \"") + field + "\" is of the wrong kind";
        return false;
    };
    if (auto it = j.find("serializableDateTime"); it != j.end())
        if (!SerializableDateTime::FromJson(*it, serializableDateTime)) return bad("serializableDateTime");
    // Cleared even when the text holds no history, so entries from an earlier load never mix with
    // the new ones.
    saveDataHistory.Clear();
    if (auto it = j.find("saveDataHistory"); it != j.end()) {
        if (!it->is_object()) return bad("saveDataHistory");
        if (auto h = it->find("serializableHistory"); h != it->end()) {
            if (!h->is_object()) return bad("serializableHistory");
            for (auto e = h->begin(); e != h->end(); ++e) {
                if (!e->is_string()) return bad("serializableHistory");
                saveDataHistory.serializableHistory[e.key()] = e->get<std::string>();
            }
        }
    }
    auto str = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    if (!str("lastSaveDeviceId", lastSaveDeviceId)) return bad("lastSaveDeviceId");
    if (!str("lastSavePlayerId", lastSavePlayerId)) return bad("lastSavePlayerId");
    if (auto it = j.find("version"); it != j.end()) {
        if (!it->is_number() || !std::isfinite(it->get<double>())) return bad("version");
        version = it->get<double>();
    }
    if (auto it = j.find("SaveToRemote"); it != j.end()) {
        if (!it->is_boolean()) return bad("SaveToRemote");
        SaveToRemote = it->get<bool>();
    }
    if (!ReadFields(j)) {
        error = "a field of the record is of the wrong kind";
        return false;
    }
    // Reached only when base and derived fields have all been accepted, so the hook works on a
    // completely read record.
    OnAfterLoad();
    return true;
}

}  // namespace lk
