/*
 * Keeps a key-to-text map filled from one JSON file and answers lookups from it. Each look begins
 * with a stat, and the file is parsed only when its size or modification time has changed; the
 * completion callback then tells the owner to fetch values again. Stopping drops the callback but
 * leaves the map readable.
 */
#include "services/remoteconfig/RemoteConfigFile.h"

#include "engine/platform/FileRead.h"
#include "engine/scene/GameContext.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace lk {

RemoteConfigFile::RemoteConfigFile(GameContext& ctx, std::string path) : ctx_(ctx), path_(std::move(path)) {}

void RemoteConfigFile::OnInitialize(std::function<void()> onComplete) {
    started = true;
    onComplete_ = std::move(onComplete);
    sincePoll_ = 0;
    // Forgetting the last look makes a restart read the file even when its stamp is unchanged.
    seen_ = false;
    ReadIfChanged();
    // Even without a file the values are "ready": every reader then takes its default.
    if (onComplete_) onComplete_();
}

void RemoteConfigFile::Stop() {
    started = false;
    onComplete_ = nullptr;
}

bool RemoteConfigFile::TryGetText(const std::string& key, std::string& text) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    text = it->second;
    return true;
}

void RemoteConfigFile::Poll(float realDt) {
    if (!started) return;
    sincePoll_ += realDt;
    if (sincePoll_ < kPollSeconds) return;
    // The excess is dropped, so one long frame causes one look, not several.
    sincePoll_ = 0;
    if (ReadIfChanged() && onComplete_) {
        ctx_.log.Info("Remote values read again from " + path_);
        onComplete_();
    }
}

bool RemoteConfigFile::ReadIfChanged() {
    struct stat st {};
    std::string stamp;
    if (::stat(path_.c_str(), &st) == 0)
        stamp = std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                std::to_string(st.st_mtim.tv_nsec);
    if (seen_ && stamp == stamp_) return false;
    // A file absent at the first look changed nothing, but one that vanishes later empties the
    // map, and that has to be announced.
    const bool first = !seen_;
    seen_ = true;
    // Kept before the read, so a file that fails to read or parse is not retried, or warned about
    // again, until its stamp changes.
    stamp_ = stamp;
    values_.clear();
    info_ = {};
    if (stamp.empty()) {
        // No file is the usual case: every value keeps its default.
        return !first;
    }
    ++reads_;
    std::string text, error;
    if (!ReadRegularFile(path_, kMaxBytes, text, error)) {
        ctx_.log.Warning("Remote values not read from " + path_ + " (" + error + "); the defaults stay");
        return true;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        ctx_.log.Warning("Remote values in " + path_ + " are not a JSON object; the defaults stay");
        return true;
    }
    // Everything is held as text until a typed reader converts it: the number 2.5 becomes "2.5"
    // and true becomes "true".
    for (auto& [key, v] : j.items()) {
        if (v.is_string())
            values_[key] = v.get<std::string>();
        else if (v.is_boolean())
            values_[key] = v.get<bool>() ? "true" : "false";
        else if (v.is_number())
            values_[key] = v.dump();
        else
            ctx_.log.Warning("Remote value \"" + key + "\" in " + path_ +
                             " is not text, a number or true/false");
    }
    if (auto it = values_.find("abTestId"); it != values_.end()) info_.testId = it->second;
    if (auto it = values_.find("abTestVariant"); it != values_.end()) info_.variantId = it->second;
    return true;
}

}  // namespace lk
