/*
 * Keeps a list of pending reminders and passes the due ones to the desktop sink while the game is
 * in the background. Attach subscribes to the timer and pause events and reads the saved list, so
 * the configuration must be filled in before it. Scheduling, cancelling and showing change the
 * list in memory and then write it out whole through Store. Times are absolute seconds, which lets
 * a saved reminder keep its moment across a restart.
 */
#include "services/notifications/DesktopNotifications.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace lk {

namespace {
constexpr size_t kMaxPending = 64;
constexpr size_t kMaxText = 512;
}  // namespace

DesktopNotificationServices::~DesktopNotificationServices() = default;

// The context pointer must be set first, since Load and the timer callback both read it.
void DesktopNotificationServices::Attach(GameContext& ctx) {
    ctx_ = &ctx;
    tick_ = ctx.onTimers.Subscribe([this](float, float) { Tick(); });
    pause_ = ctx.onApplicationPause.Subscribe([this](bool paused) { inBackground_ = paused; });
    Load();
}

// There is nothing to wait for, so completion is reported before this returns.
void DesktopNotificationServices::Initialize(std::function<void()> onComplete) {
    if (onComplete) onComplete();
}

void DesktopNotificationServices::Load() {
    auto& cfg = ctx_->Statics<DesktopNotificationConfig>();
    // Without a folder `file_` stays null, which turns Store into a no-op.
    if (cfg.dataFolder.empty()) return;
    GameContext* c = ctx_;
    // The data folder's own small store: written whole to a temporary file and renamed into place.
    file_ = std::make_unique<JsonFilePrefs>(cfg.dataFolder + "/" + kFileName,
                                            [c](int level, const std::string& t) {
                                                if (level >= 2)
                                                    c->log.Error(t);
                                                else if (level == 1)
                                                    c->log.Warning(t);
                                                else
                                                    c->log.Info(t);
                                            });
    // Parsing without exceptions turns broken text into a discarded value, which fails the array
    // check and leaves the list empty.
    const auto doc = nlohmann::json::parse(file_->GetString("pending", "[]"), nullptr, false);
    if (!doc.is_array()) return;
    const int64_t now = ctx_->clock ? ctx_->clock->Now().ToSeconds() : 0;
    for (const auto& e : doc) {
        // The file may have been edited by hand, so an entry with a missing or wrongly typed field
        // is skipped on its own, and the limits on count and length apply again here.
        if (!e.is_object() || pending_.size() >= kMaxPending) continue;
        auto id = e.find("id"), title = e.find("title"), msg = e.find("message"), at = e.find("fireAt");
        if (id == e.end() || !id->is_number_integer() || title == e.end() || !title->is_string() ||
            msg == e.end() || !msg->is_string() || at == e.end() || !at->is_number_integer())
            continue;
        PendingNotification p;
        // Brings the id into int range before the cast: -5 becomes 0.
        p.id = static_cast<int>(std::clamp<int64_t>(id->get<int64_t>(), 0, INT32_MAX));
        p.title = title->get<std::string>().substr(0, kMaxText);
        p.message = msg->get<std::string>().substr(0, kMaxText);
        p.fireAt = at->get<int64_t>();
        // A reminder whose time passed while the game was closed is gone.
        if (p.fireAt > now) pending_.push_back(std::move(p));
    }
}

void DesktopNotificationServices::Store() {
    if (!file_) return;
    nlohmann::json doc = nlohmann::json::array();
    for (const auto& p : pending_)
        doc.push_back({{"id", p.id}, {"title", p.title}, {"message", p.message}, {"fireAt", p.fireAt}});
    // Cutting text by bytes can split a UTF-8 character; the replace handler writes a substitute
    // for it where the default would throw.
    file_->SetString("pending", doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    file_->Save();
}

void DesktopNotificationServices::CancelAllLocalNotifications() {
    pending_.clear();
    Store();
}

// Ids are not checked for uniqueness when scheduling, so every entry with this id goes.
void DesktopNotificationServices::CancelLocalNotification(int id) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [id](const PendingNotification& p) { return p.id == id; }),
                   pending_.end());
    Store();
}

// Fixes the firing time now: a 60 second reminder scheduled at second 1000 is stored as 1060. When
// the list is full the new reminder is dropped and the older ones stay.
void DesktopNotificationServices::ScheduleLocalNotification(const BaseLocalNotification& n) {
    if (pending_.size() >= kMaxPending) return;
    const DateTime now = ctx_->clock ? ctx_->clock->Now() : DateTime();
    pending_.push_back(
        {n.id, n.title.substr(0, kMaxText), n.message.substr(0, kMaxText), n.FireDate(now).ToSeconds()});
    Store();
}

void DesktopNotificationServices::Tick() {
    // Only while the player is elsewhere: in front of the game its own screens say it all.
    if (!inBackground_ || pending_.empty() || !ctx_->clock) return;
    const int64_t now = ctx_->clock->Now().ToSeconds();
    bool changed = false;
    auto& cfg = ctx_->Statics<DesktopNotificationConfig>();
    // A reminder due exactly now counts as due. The index moves only past entries that stay,
    // because an erase brings the next one into the same slot.
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].fireAt > now) {
            ++i;
            continue;
        }
        // Copied out because the erase destroys the entry. It leaves the list whether or not the
        // sink manages to show it, so a failed reminder is not retried.
        const PendingNotification p = pending_[i];
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        std::string why = "no notification service";
        if (cfg.sink && cfg.sink->Show(p.title, p.message, why)) {
            ++shown;
        } else if (!reportedNoService_) {
            // Reported once per service object, since a desktop without the service would fail
            // again for each reminder.
            reportedNoService_ = true;
            ctx_->log.Info("Reminders cannot be shown on this desktop (" + why +
                           "); the game carries on without them");
        }
    }
    // One write covers all the reminders handled in this tick.
    if (changed) Store();
}

}  // namespace lk
