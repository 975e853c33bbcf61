#include "persistence/SaveData.h"

#include "engine/core/Log.h"

namespace lk {

double SaveDataWrapper::LoadData(const std::string& tag, double defaultValue) const {
    if (!data_) return defaultValue;
    auto it = data_->find(tag);
    if (it == data_->end()) return defaultValue;
    if (auto p = std::get_if<double>(&it->second)) return *p;
    // Older files may hold a whole number where a double is asked for now.
    if (auto p = std::get_if<int32_t>(&it->second)) return *p;
    return defaultValue;
}

std::string SaveDateTime(const DateTime& t) { return t.ToText(); }

DateTime GetDateTime(const std::string& text, const DateTime& defaultTime, Log* log) {
    DateTime out;
    if (DateTime::FromText(text, out)) return out;
    if (log) log->Warning("Failed to load time!");
    return defaultTime;
}

}  // namespace lk
