#pragma once
#include "engine/platform/DateTime.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace lk {

class Log;

// One typed entry of the save file: a 32-bit int, a bool, a double or a string.
using SaveValue = std::variant<int32_t, bool, double, std::string>;
// What managers write into on save: key to value, keys unique across managers.
using SaveDictionary = std::map<std::string, SaveValue>;

// The kind of a stored value as the file names it: "int", "bool", "double", "string".
const char* SaveKindName(const SaveValue& value);

// Keys that were read as another kind than they hold, gathered over one load.
struct SaveReadReport {
    std::vector<std::string> mismatchedKeys;
};

// Read access to a loaded save file. A value stored as another kind than asked reads as the
// default with a warning, so a damaged entry never breaks a load; reads never throw.
class SaveDataWrapper {
  public:
    SaveDataWrapper() = default;
    explicit SaveDataWrapper(const SaveDictionary* data, Log* log = nullptr, SaveReadReport* report = nullptr)
        : data_(data), log_(log), report_(report) {}
    bool HasTag(const std::string& tag) const { return data_ && data_->count(tag) > 0; }
    int32_t LoadData(const std::string& tag, int32_t defaultValue) const { return Get(tag, defaultValue); }
    bool LoadData(const std::string& tag, bool defaultValue) const { return Get(tag, defaultValue); }
    double LoadData(const std::string& tag, double defaultValue) const;
    std::string LoadData(const std::string& tag, const std::string& defaultValue) const {
        return Get(tag, defaultValue);
    }
    std::string LoadData(const std::string& tag, const char* defaultValue) const {
        return Get(tag, std::string(defaultValue));
    }
    const SaveDictionary* Data() const { return data_; }

  private:
    template <class T>
    T Get(const std::string& tag, T def) const {
        if (!data_) return def;
        auto it = data_->find(tag);
        if (it == data_->end()) return def;
        if (auto p = std::get_if<T>(&it->second)) return *p;
        Mismatch(tag, it->second, SaveKindName(SaveValue(def)));
        return def;
    }
    void Mismatch(const std::string& tag, const SaveValue& stored, const char* wanted) const;
    const SaveDictionary* data_ = nullptr;
    Log* log_ = nullptr;
    SaveReadReport* report_ = nullptr;
};

// Every saved manager: adds its entries, reads them back, or starts a new game.
class ISaveLoad {
  public:
    virtual ~ISaveLoad() = default;
    virtual void Save(SaveDictionary& saveData) = 0;
    virtual void Load(const SaveDataWrapper& loadedData) = 0;
    virtual void LoadDefault() = 0;
    // Loads run phase by phase, in scene order inside a phase: a manager whose load needs the
    // effects of the others in place returns a later phase than theirs.
    virtual int LoadPhase() const { return 0; }
};

// The save file's date-time text: "2021:3:7:14:5:9".
std::string SaveDateTime(const DateTime& t);
// The date-time of a text. Empty text gives the default quietly; text that is not six whole
// numbers forming a real date gives the default with "Failed to load time!" logged.
DateTime GetDateTime(const std::string& text, const DateTime& defaultTime, Log* log = nullptr);

}  // namespace lk
