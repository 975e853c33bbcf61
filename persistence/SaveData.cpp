/*
 * Looks up typed values in a loaded save and converts date-times to and from their save text. A
 * missing dictionary or key gives the caller's default silently, while a value of another kind
 * also reaches the report and the log.
 */
#include "persistence/SaveData.h"

#include "engine/core/Log.h"

namespace lk {

// The cases follow the order of the alternatives in SaveValue, so reordering that variant means
// changing this switch too.
const char* SaveKindName(const SaveValue& value) {
    switch (value.index()) {
        case 0:
            return "int";
        case 1:
            return "bool";
        case 2:
            return "double";
        default:
            return "string";
    }
}

// Log and report are independent and either may be null.
void SaveDataWrapper::Mismatch(const std::string& tag, const SaveValue& stored, const char* wanted) const {
    if (report_) report_->mismatchedKeys.push_back(tag);
    if (log_)
        log_->Warning("Save key \"" + tag + "\" holds " + SaveKindName(stored) + ", not " + wanted +
                      "; using the default");
}

double SaveDataWrapper::LoadData(const std::string& tag, double defaultValue) const {
    if (!data_) return defaultValue;
    auto it = data_->find(tag);
    if (it == data_->end()) return defaultValue;
    if (auto p = std::get_if<double>(&it->second)) return *p;
    // Older files may hold a whole number where a double is asked for now: that reads exactly.
    if (auto p = std::get_if<int32_t>(&it->second)) return *p;
    Mismatch(tag, it->second, "double");
    return defaultValue;
}

std::string SaveDateTime(const DateTime& t) {
    return t.ToText();
}

DateTime GetDateTime(const std::string& text, const DateTime& defaultTime, Log* log) {
    if (text.empty()) return defaultTime;
    // Parsing goes into a local, so a failed parse cannot leak half-filled fields to the caller.
    DateTime out;
    if (DateTime::FromText(text, out)) return out;
    if (log) log->Warning("Failed to load time!");
    return defaultTime;
}

}  // namespace lk
