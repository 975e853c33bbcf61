#include "game/economy/EconomyScene.h"

#include "app/Content.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/Widgets.h"
#include "game/economy/AchievementManager.h"
#include "game/economy/AchievementSlot.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "persistence/SaveManager.h"
#include "presentation/Palette.h"
#include "presentation/ScrollView.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <cmath>
#include <set>

namespace lk {

using nlohmann::json;

namespace {

constexpr int kTiers = 3;

bool ReadStats(const json& root, EconomyContent& out, std::string& error) {
    ContentReader r("stats.json", root);
    const json& ids = r.Array(root, "ids", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string where = "stats.json: ids[" + std::to_string(i) + "]: ";
        if (!ids[i].is_string() || ids[i].get<std::string>().empty()) {
            error = where + "expected a statistic id (a text)";
            return false;
        }
        std::string id = ids[i].get<std::string>();
        if (!seen.insert(id).second) {
            error = where + "\"" + id + "\" is listed twice";
            return false;
        }
        out.statIds.push_back(id);
    }
    return true;
}

bool ReadAchievement(ContentReader& r, const json& o, const std::string& where,
                     const std::set<std::string>& stats, Achievement& a, std::string& error) {
    auto fail = [&](const std::string& field, const std::string& what) {
        error = "achievements.json: " + where + "." + field + ": " + what;
        return false;
    };
    a.id = r.String(o, "id", where);
    a.format = r.String(o, "format", where);
    a.icon = r.String(o, "icon", where);
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (!stats.count(a.id)) return fail("id", "\"" + a.id + "\" is not a statistic of stats.json");
    // The text must take the requirement as its one argument.
    if (!ShowsFormatArgument(a.format))
        return fail("format", "needs {0} where the requirement goes, and no width past 1000");
    if (!HasSprite(a.icon)) return fail("icon", "no icon named \"" + a.icon + "\"");

    const json& reqs = r.Array(o, "tierRequirements", where);
    const json& rewards = r.Array(o, "tierRewards", where);
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (reqs.size() != kTiers)
        return fail("tierRequirements", "expected " + std::to_string(kTiers) + " tiers");
    if (rewards.size() != kTiers) return fail("tierRewards", "expected " + std::to_string(kTiers) + " tiers");
    for (size_t t = 0; t < reqs.size(); ++t) {
        const std::string field = "tierRequirements[" + std::to_string(t) + "]";
        if (!reqs[t].is_number()) return fail(field, "expected a number");
        double v = reqs[t].get<double>();
        if (!std::isfinite(v) || v <= 0) return fail(field, "expected a number above 0");
        if (t > 0 && v <= a.tierRequirements.back()) return fail(field, "must be above the tier before it");
        a.tierRequirements.push_back(v);
    }
    for (size_t t = 0; t < rewards.size(); ++t) {
        const std::string field = "tierRewards[" + std::to_string(t) + "]";
        if (!rewards[t].is_number_integer() || rewards[t].get<long long>() <= 0 ||
            rewards[t].get<long long>() > 1000000)
            return fail(field, "expected a whole number of gems above 0");
        a.tierRewards.push_back(rewards[t].get<int>());
    }
    a.currentTier = 0;
    return true;
}

bool ReadAchievements(const json& root, EconomyContent& out, std::string& error) {
    ContentReader r("achievements.json", root);
    const json& list = r.Array(root, "achievements", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    std::set<std::string> stats(out.statIds.begin(), out.statIds.end());
    std::set<std::string> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "achievements[" + std::to_string(i) + "]";
        Achievement a;
        if (!ReadAchievement(r, list[i], where, stats, a, error)) return false;
        if (!seen.insert(a.id).second) {
            error = "achievements.json: " + where + ".id: \"" + a.id + "\" has an achievement already";
            return false;
        }
        out.achievements.push_back(std::move(a));
    }
    return true;
}

// Clear press catchers above and below the list window: a row half scrolled out of the window
// is cut off on screen, and these keep its hidden part from taking presses too.
void GuardOutside(Node* card, float windowTop, float windowBottom) {
    auto guard = [card](const std::string& name, float y0, float y1) {
        Node* g = card->AddChild(name);
        g->position = {0, (y0 + y1) / 2};
        g->size = {2400, y1 - y0};
        auto* img = g->AddComponent<Image>();
        img->shape = Shape::Rect;
        img->color = colors::Clear;
    };
    guard("GuardTop", windowTop - 2400, windowTop);
    guard("GuardBottom", windowBottom, windowBottom + 2400);
    // The close button stays on top of everything on the card.
    if (Node* close = card->FindChild("Close")) close->SetAsLastSibling();
}

void BuildAchievementScreen(Node* screens, AchievementManager* manager) {
    const Vec2 cardSize{980, 1560};
    ui::CardScreen card = ui::Card(screens, "Achievements", "Achievements", cardSize);
    Node* body = card.body;  // 900 x 1360, its centre 60 below the card's
    Text* hint = ui::Label(body, "Hint", {0, -640}, {860, 60}, "Reach a goal, collect its gems!", 38,
                           palette::Ink, true);
    hint->outlineWidth = 0;

    const Vec2 windowPos{0, 40}, windowSize{900, 1280};
    Image* well = ui::Panel(body, "ListWell", windowPos, windowSize + Vec2{16, 16},
                            palette::ParchmentDark.Shade(-0.2f), palette::ParchmentDark.Shade(-0.35f), 34, 0);
    well->raycastTarget = false;
    well->outlineWidth = 4;
    ScrollView* list = ScrollView::Create(body, "List", windowPos, windowSize);
    list->spacing = 18;

    const float windowTop = body->position.y + windowPos.y - windowSize.y / 2;
    GuardOutside(card.card, windowTop, windowTop + windowSize.y);

    manager->achievementScreen = card.screen;
    manager->rowParent = list->content;
    manager->rowList = list;
    manager->rowTemplate = [](Node* parent) {
        return AchievementSlot::Create(parent, "Row" + std::to_string(parent->ChildCount()));
    };
}

}  // namespace

bool ReadEconomyContent(const json& stats, const json& achievements, EconomyContent& out,
                        std::string& error) {
    out = EconomyContent{};
    return ReadStats(stats, out, error) && ReadAchievements(achievements, out, error);
}

bool LoadEconomyContent(const std::string& contentDir, EconomyContent& out, std::string& error) {
    json stats, achievements;
    if (!ContentReader::LoadFile(contentDir + "/stats.json", stats, error)) return false;
    if (!ContentReader::LoadFile(contentDir + "/achievements.json", achievements, error)) return false;
    return ReadEconomyContent(stats, achievements, out, error);
}

void BuildEconomy(GameContext& ctx, const EconomyContent& content, Node* managers, Node* screens,
                  Node* bottomBar, Node* topBar) {
    auto* currency = managers->AddChild("CurrencyController")->AddComponent<CurrencyController>();
    if (topBar) {
        if (Node* n = topBar->Find("Gold/Amount")) currency->currencyIndicator = n->GetComponent<Text>();
        if (Node* n = topBar->Find("Gems/Amount")) currency->diamondIndicator = n->GetComponent<Text>();
    }

    auto* stats = managers->AddChild("StatTracker")->AddComponent<StatTracker>();
    stats->ids = content.statIds;

    auto* achievements = managers->AddChild("AchievementManager")->AddComponent<AchievementManager>();
    achievements->achievements = content.achievements;
    if (screens) BuildAchievementScreen(screens, achievements);
    if (Node* button = bottomBar ? bottomBar->FindChild("achievements") : nullptr) {
        Text* count = ui::Badge(button, {button->size.x * 0.36f, -button->size.y * 0.36f});
        achievements->notification = count->GetNode().Parent();
        achievements->notificationCount = count;
        if (auto* b = button->GetComponent<Button>())
            b->onClick.Subscribe([achievements] { achievements->OpenScreen(); });
    } else if (bottomBar) {
        ctx.log.Warning(
            "The bottom bar has no \"achievements\" button; the achievements screen has no way in");
    }

    // A scene with a save manager leaves the new game, or the loaded one, to it.
    if (!SaveManager::Instance(ctx)) StartNewGameEconomy(ctx);
}

void StartNewGameEconomy(GameContext& ctx) {
    if (auto* c = CurrencyController::Instance(ctx)) c->LoadDefault();
    if (auto* s = StatTracker::Instance(ctx)) s->LoadDefault();
    if (auto* a = AchievementManager::Instance(ctx)) a->LoadDefault();
}

}  // namespace lk
