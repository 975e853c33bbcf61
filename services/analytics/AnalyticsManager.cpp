/*
 * Forwards game events to the platforms that are running and keeps a bounded list of recent names.
 * Platforms start and stop with the player's acceptance of the terms, checked once the tracking
 * request has completed and again on each privacy update. The state is reached through the
 * context, so the static methods work on whichever context they are given.
 */
#include "services/analytics/AnalyticsManager.h"

#include "engine/scene/GameContext.h"
#include "services/privacy/PrivacyManager.h"

namespace lk {

namespace {
// Can run on every privacy update: the Started checks touch only platforms whose state disagrees
// with the terms.
void FollowTerms(GameContext& ctx) {
    const bool accepted = PrivacyManager::HasPlayerAcceptedTerms(ctx);
    for (auto& p : ctx.Statics<AnalyticsManager>().AnalyticsPlatforms) {
        if (accepted && !p->Started())
            p->Initialize();
        else if (!accepted && p->Started())
            p->Stop();
    }
}
}  // namespace

void AnalyticsManager::Initialize(GameContext& ctx,
                                  std::vector<std::unique_ptr<IAnalyticsPlatform>> platforms) {
    auto& a = ctx.Statics<AnalyticsManager>();
    // Only the first call counts, even if it brought no platforms; a later list is discarded.
    if (a.initialized) return;
    a.initialized = true;
    a.AnalyticsPlatforms = std::move(platforms);
    if (a.AnalyticsPlatforms.empty()) {
        ctx.log.Error("No implementations of IAnalyticsPlatform found");
        return;
    }
    // The tracking step completes at the first scene; the terms decide after it.
    auto& privacy = PrivacyManager::State(ctx);
    privacy.PrivacyStateUpdatedAction.Subscribe([&ctx] {
        if (PrivacyManager::State(ctx).HasCompletedAppTrackingPermissionRequest) FollowTerms(ctx);
    });
    // The request may have completed before the subscription, in which case no update need follow.
    if (privacy.HasCompletedAppTrackingPermissionRequest) FollowTerms(ctx);
}

void AnalyticsManager::Remember(GameContext& ctx, const std::string& name) {
    auto& a = ctx.Statics<AnalyticsManager>();
    // The 1001st name erases the oldest 500, leaving 501 once it is added.
    if (a.events.size() >= kKept) {
        // Drop the oldest half at once, so a long run pays for the move rarely.
        a.events.erase(a.events.begin(), a.events.begin() + kKept / 2);
        a.dropped += kKept / 2;
    }
    a.events.push_back(name);
}

void AnalyticsManager::NewEvent(GameContext& ctx, const std::string& name) {
    Remember(ctx, name);
    for (auto& p : ctx.Statics<AnalyticsManager>().AnalyticsPlatforms)
        if (p->Started()) p->NewEvent(name);
}

void AnalyticsManager::NewEvent(GameContext& ctx, const std::string& name, float value) {
    Remember(ctx, name);
    for (auto& p : ctx.Statics<AnalyticsManager>().AnalyticsPlatforms)
        if (p->Started()) p->NewEvent(name, value);
}

void AnalyticsManager::NewProgressionEvent(GameContext& ctx, AnalyticsProgressionType type, int score,
                                           const std::vector<std::string>& values) {
    if (values.empty() || values.size() > 3) {
        ctx.log.Error("Cannot submit progression event that doesn't have 1-3 progression values");
        return;
    }
    // Progression events go to the platforms only; Events does not list them.
    for (auto& p : ctx.Statics<AnalyticsManager>().AnalyticsPlatforms)
        if (p->Started()) p->NewProgressionEvent(type, score, values);
}

const std::vector<std::string>& AnalyticsManager::Events(GameContext& ctx) {
    return ctx.Statics<AnalyticsManager>().events;
}

}  // namespace lk
