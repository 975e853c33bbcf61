#pragma once
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace lk {

// The persistent key/value store for settings and the service framework's records. A key holds either an
// int or a string; reading it as the other kind gives the default, and setting it as the other kind
// replaces it.
class Prefs {
  public:
    virtual ~Prefs() = default;
    virtual int GetInt(const std::string& key, int defaultValue = 0) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Makes the changes durable; false when they could not be written.
    virtual bool Save() = 0;
};

// Level 0 = information, 1 = warning, 2 = error (the values of LogLevel).
using PrefsLogFn = std::function<void(int level, const std::string& text)>;

// Values kept in memory by both implementations.
using PrefsValue = std::variant<int, std::string>;
using PrefsMap = std::map<std::string, PrefsValue>;

// Preferences in one JSON object file. Sets stay in memory until Save(), which replaces the file atomically,
// so a crash mid-write leaves the previous file whole.
class JsonFilePrefs : public Prefs {
  public:
    // Loads `path` if it exists. A file that cannot be read or parsed (or is over kMaxPrefsFileBytes) is
    // renamed to "<path>.bad-N" with the first free N (kept for inspection, never overwritten by our next
    // save or a later broken file) and the store starts empty.
    explicit JsonFilePrefs(std::string path, PrefsLogFn log = nullptr);

    int GetInt(const std::string& key, int defaultValue = 0) override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    // Writes a temporary file of this process in the same folder, with the mode of the file it replaces,
    // flushes it to disk and renames it over `path`. Does nothing (and succeeds) when nothing changed
    // since the last successful save.
    bool Save() override;

    const std::string& Path() const { return path_; }

  private:
    void Load();
    void MoveAside(const std::string& why);
    void Report(int level, const std::string& text) const;

    std::string path_;
    PrefsLogFn log_;
    PrefsMap values_;
    bool dirty_ = false;
};

// In-memory preferences for tests: Save() is counted, and can be made to fail.
class FakePrefs : public Prefs {
  public:
    int GetInt(const std::string& key, int defaultValue = 0) override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) override { return values.count(key) != 0; }
    void DeleteKey(const std::string& key) override { values.erase(key); }
    void DeleteAll() override { values.clear(); }
    bool Save() override;

    PrefsMap values;
    int saveCount = 0;  // every call, failed ones included
    bool failSave = false;
    int setCount = 0;  // SetInt and SetString calls, to check that callers don't write needlessly
};

}  // namespace lk
