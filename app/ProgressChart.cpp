/*
 * Records how a game progresses over time and draws the record as a picture. ChartRecorder
 * collects samples in memory at a set interval, while TraceRecorder collects one row per hour and
 * writes them as comma-separated text. ReadTrace turns such a text back into the samples that
 * DrawProgressChart takes, so a chart can come from a live run or from a file. Both recorders keep
 * the last gold and kill totals, because their rates are differences between two readings. The
 * drawing builds a scene in a context of its own and renders it to a PNG.
 */
#include "app/ProgressChart.h"

#include "engine/core/Format.h"
#include "engine/core/Parse.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/UpgradeManager.h"
#include "game/infection/InfectedGameManager.h"
#include "game/spirits/ForestSpiritManager.h"
#include "presentation/Palette.h"
#include "presentation/UiKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <charconv>
#include <fstream>
#include <functional>
#include <sstream>

namespace lk {

// Meant to be called often with the time played so far; it does nothing until the next sample is
// due.
void ChartRecorder::Tick(GameContext& ctx, double seconds) {
    if (seconds < nextAt_) return;
    // The next time follows from the schedule and not from the current time, so late calls do not
    // make the samples drift. After a long gap the following calls each take a sample until the
    // schedule has caught up.
    nextAt_ += interval_;
    ChartSample s;
    s.seconds = seconds;
    if (auto* zones = ZoneManager::Instance(ctx)) s.zone = zones->currentLevel + 1;
    if (auto* gm = GameManager::Instance(ctx)) s.highestLevel = gm->highestReached + 1;
    const double gold = [&] {
        auto* cc = CurrencyController::Instance(ctx);
        return cc ? cc->TotalGoldEver() : 0.0;
    }();
    // A negative lastGold_ means there is no earlier sample, so the first one gets no rate, and
    // the time test avoids a division by zero. Gold ever earned going from 500 to 800 in 60 s
    // gives 5 per second; a total that fell gives 0.
    if (lastGold_ >= 0 && seconds > lastAt_)
        s.goldPerSecond = std::max(0.0, (gold - lastGold_) / (seconds - lastAt_));
    if (auto* cc = CurrencyController::Instance(ctx)) {
        s.prestige = cc->CurrentPrestige();
        s.resets = cc->timesReset;
    }
    if (auto* spirits = ForestSpiritManager::Instance(ctx)) s.spiritLevels = spirits->Summary().levels;
    const int64_t kills = [&] {
        auto* enemies = EnemyManager::Instance(ctx);
        return enemies ? static_cast<int64_t>(enemies->kills) : 0;
    }();
    // Same guard as for the gold. 30 more kills after 60 s make 30 * 3600 / 60 = 1800 per hour.
    if (lastGold_ >= 0 && seconds > lastAt_)
        s.killsPerHour = (kills - lastKills_) * 3600.0 / (seconds - lastAt_);
    // The last readings move on only now, since both rates above are measured from the old ones.
    lastKills_ = kills;
    lastGold_ = gold;
    lastAt_ = seconds;
    samples_.push_back(s);
}

// The names must stay in the order in which Line prints its values. ReadTrace finds columns by
// these names, so a renamed one is no longer found there.
const char* TraceRecorder::Header() {
    return "hour,zone,highest,gold,goldPerSecond,gems,upgrades,prestige,resets,spiritLevels,infectionLevel,"
           "kills,merges";
}

void TraceRecorder::Tick(GameContext& ctx, double seconds) {
    auto* cc = CurrencyController::Instance(ctx);
    // The first call only sets the starting totals, unless a row is already due. What was earned,
    // killed or merged before recording began therefore stays out of the first row.
    if (lastGold_ < 0) {
        lastGold_ = cc ? cc->TotalGoldEver() : 0;
        auto* enemies = EnemyManager::Instance(ctx);
        lastKills_ = enemies ? enemies->kills : 0;
        lastMerges_ = GameManager::Shared(ctx).merges;
    }
    // The small allowance lets a time that was added up from frames and ends a hair short of the
    // hour still count as the hour.
    if (seconds + 1e-9 < nextAt_) return;
    TraceRow r;
    // The hour comes from the schedule, not from the clock, so rows carry even hours even when the
    // call is slightly late.
    r.hour = nextAt_ / 3600;
    nextAt_ += 3600;
    if (auto* zones = ZoneManager::Instance(ctx)) r.zone = zones->currentLevel + 1;
    if (auto* gm = GameManager::Instance(ctx)) r.highest = gm->highestReached + 1;
    if (cc) {
        r.gold = cc->CurrentGold();
        // The rate uses gold ever earned, so spending does not lower it, while the gold column
        // above is the balance in hand. 7200 earned since the last row gives 2 per second.
        r.goldPerSecond = std::max(0.0, cc->TotalGoldEver() - lastGold_) / 3600;
        lastGold_ = cc->TotalGoldEver();
        r.gems = cc->CurrentDiamonds();
        r.prestige = cc->CurrentPrestige();
        r.resets = cc->timesReset;
    }
    if (auto* upgrades = UpgradeManager::Instance(ctx)) r.upgrades = upgrades->TotalLevels();
    if (auto* spirits = ForestSpiritManager::Instance(ctx)) r.spiritLevels = spirits->Summary().levels;
    if (auto* infection = InfectedGameManager::Instance(ctx)) r.infectionLevel = infection->currentLevel + 1;
    if (auto* enemies = EnemyManager::Instance(ctx)) {
        // Kills, like merges below, are the count since the last row, not the running total. With
        // one row an hour this is already a rate per hour, and ReadTrace takes it as such.
        r.kills = enemies->kills - lastKills_;
        lastKills_ = enemies->kills;
    }
    r.merges = GameManager::Shared(ctx).merges - lastMerges_;
    lastMerges_ = GameManager::Shared(ctx).merges;
    rows_.push_back(r);
}

// The two gold figures keep six significant digits, which holds the line short however large they
// grow: 1234567 is written as 1.23457e+06.
std::string TraceRecorder::Line(const TraceRow& r) {
    return Format("{0},{1},{2},{3:.6g},{4:.6g},{5:.0f},{6},{7:.0f},{8},{9},{10},{11},{12}", r.hour, r.zone,
                  r.highest, r.gold, r.goldPerSecond, r.gems, r.upgrades, r.prestige, r.resets,
                  r.spiritLevels, r.infectionLevel, r.kills, r.merges);
}

bool TraceRecorder::Write(const std::string& path, std::string& error) const {
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    out << Header() << "\n";
    for (const TraceRow& r : rows_) out << Line(r) << "\n";
    // Writes sit in a buffer until flushed. Without this a full disk would show itself only when
    // the stream closes, after success had been returned.
    out.flush();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Columns are found by name, so their order is free and extra ones are ignored, though every field
// must still be a number. When a row fails, out keeps the rows read before it.
bool ReadTrace(const std::string& path, std::vector<ChartSample>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    {
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ',');) names.push_back(f);
    }
    auto column = [&](const char* name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        return -1;
    };
    const int hour = column("hour"), zone = column("zone"), highest = column("highest"),
              gps = column("goldPerSecond"), prestige = column("prestige"), resets = column("resets"),
              spirits = column("spiritLevels"), kills = column("kills");
    // These four are required. The other columns may be absent, and their index of -1 then leaves
    // the sample's default in place.
    if (hour < 0 || zone < 0 || highest < 0 || gps < 0) {
        error = path + ": the first line is not a trace header";
        return false;
    }
    out.clear();
    for (int n = 2; std::getline(in, line); ++n) {
        if (line.empty()) continue;
        std::vector<double> v;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ',');) {
            double x = 0;
            auto res = FloatFromChars(f.data(), f.data() + f.size(), x);
            if (res.ec != std::errc()) {
                error = Format("{0}: line {1}: \"{2}\" is not a number", path, n, f);
                return false;
            }
            v.push_back(x);
        }
        // The column indexes come from the header, so this equal count is what keeps every v[...]
        // below within range.
        if (v.size() != names.size()) {
            error = Format("{0}: line {1} has {2} fields, the header {3}", path, n, v.size(), names.size());
            return false;
        }
        ChartSample s;
        s.seconds = v[hour] * 3600;
        s.zone = static_cast<int>(v[zone]);
        s.highestLevel = static_cast<int>(v[highest]);
        s.goldPerSecond = v[gps];
        if (prestige >= 0) s.prestige = v[prestige];
        if (resets >= 0) s.resets = static_cast<int>(v[resets]);
        if (spirits >= 0) s.spiritLevels = static_cast<int>(v[spirits]);
        if (kills >= 0) s.killsPerHour = v[kills];
        out.push_back(s);
    }
    return true;
}

namespace {

// The canvas is the game's portrait one; five panels share the time axis.
constexpr int kPanels = 5;
constexpr float kLeft = 170, kRight = 1030;
// Tops are 320 apart and panels 280 high. The frames are drawn 20 larger, which leaves 20 pixels
// between neighbours.
constexpr float kPanelTop[kPanels] = {210, 530, 850, 1170, 1490};
constexpr float kPanelHeight = 280;

// A series drawn straight into the draw list: points in canvas pixels.
class ChartLine : public Component, public IDrawable {
  public:
    std::vector<Vec2> points;
    Color color = colors::White;
    float width = 5;
    void Draw(DrawList& dl, const Affine& world) override {
        // A single point makes no line, so a series with one usable value draws nothing.
        if (points.size() < 2) return;
        std::vector<Vec2> w;
        w.reserve(points.size());
        for (Vec2 p : points) w.push_back(world.Apply(p));
        dl.AddPolyline(w, width, color);
    }
    std::string TypeName() const override { return "ChartLine"; }
};

// Rounds range / ticks to 1, 2, 5 or 10 times a power of ten, so the number of ticks is only
// roughly the one asked for. Range 23 with 4 ticks: raw 5.75, mag 1, norm 5.75, step 5. An empty
// range gives 1, because the loops that add the step would never end with 0.
double NiceStep(double range, int ticks) {
    if (!(range > 0)) return 1;
    const double raw = range / ticks, mag = std::pow(10.0, std::floor(std::log10(raw))), norm = raw / mag;
    return (norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10) * mag;
}

// Ticks are sums of steps and may be off by a rounding error; the tolerance still prints them as
// whole numbers. 3 gives "3", 2.5 gives "2.5".
std::string Number(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9) return Format("{0}", static_cast<long long>(std::llround(v)));
    return Format("{0:.1f}", v);
}

void Rule(Node* parent, Vec2 centre, Vec2 size, Color c) {
    Node* n = parent->AddChild("Rule");
    n->position = centre;
    n->size = size;
    auto* img = n->AddComponent<Image>();
    img->shape = Shape::Rect;
    img->color = c;
    img->raycastTarget = false;
}

struct Panel {
    std::string name;
    Color color;
    bool logScale;
    // Returns the plain value even when logScale is set; the logarithm is taken while drawing.
    std::function<double(const ChartSample&)> value;
    bool steps;  // a level that jumps, drawn as a staircase
    // A second series on the same axis, or none.
    std::function<double(const ChartSample&)> second = nullptr;
    Color secondColor = colors::White;
};

}  // namespace

bool DrawProgressChart(const std::vector<ChartSample>& samples, const std::string& title,
                       const std::string& path, std::string& error) {
    if (samples.size() < 2) {
        error = "the run was too short to chart";
        return false;
    }
    // The last argument 0 keeps a driver already set in the environment; otherwise the dummy one
    // lets this run without a display. It must be set before SDL starts its video.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    GameContext ctx(1);
    Node* root = ctx.GetScene().CreateNode("Chart");
    root->position = {540, 960};
    root->size = {1080, 1920};
    auto* bg = root->AddComponent<Image>();
    bg->shape = Shape::Rect;
    bg->color = palette::Night.Shade(0.08f);
    bg->gradientBottom = {0.7f, 0.7f, 0.8f, 1};
    Node* canvas = ctx.GetScene().CreateNode("Canvas");  // children placed in canvas pixels

    ui::Label(canvas, "Title", {540, 70}, {1040, 70}, title, 50, palette::Cream);

    const Color spiritColor = Color::RGB(0x7fe0c8);
    const Panel panels[kPanels] = {
        {"Zone", palette::Green, false, [](const ChartSample& s) { return static_cast<double>(s.zone); },
         true},
        {"Highest monster level", Color::RGB(0xd9a6ff), false,
         [](const ChartSample& s) { return static_cast<double>(s.highestLevel); }, true},
        {"Gold per second (log scale)", palette::Gold, true,
         [](const ChartSample& s) { return s.goldPerSecond; }, false},
        {"Prestige points, spirit levels (log scale)", Color::RGB(0xff9f5a), true,
         [](const ChartSample& s) { return s.prestige; }, true,
         [](const ChartSample& s) { return static_cast<double>(s.spiritLevels); }, spiritColor},
        {"Kills per hour (log scale)", Color::RGB(0xff6b6b), true,
         [](const ChartSample& s) { return s.killsPerHour; }, false},
    };
    // The legend: a swatch and a name for each series, in two rows.
    const char* names[6] = {"Zone", "Monster level", "Gold/s", "Prestige", "Spirit levels", "Kills/h"};
    const Color colours[6] = {panels[0].color, panels[1].color, panels[2].color,
                              panels[3].color, spiritColor,     panels[4].color};
    for (int i = 0; i < 6; ++i) {
        // Three entries to a row: entry 4 falls in column 1 of row 1, at x 400 and y 171.
        const float x = 60 + (i % 3) * 340.0f, y = 125 + (i / 3) * 46.0f;
        Rule(canvas, {x + 25, y}, {50, 12}, colours[i]);
        ui::Label(canvas, "Legend", {x + 200, y}, {270, 46}, names[i], 34, palette::Cream, false,
                  HAlign::Left)
            ->minFontSize = 30;
    }

    // The last sample sets the length of the time axis, so samples must be in order of time and
    // end above zero, as X divides by it.
    const double total = samples.back().seconds;
    // A unit is used once the run spans two of it: 90 minutes are shown in minutes, 5 hours in
    // hours. For 5 hours, 5 / 7 gives a step of 1 hour.
    const double unit = total >= 2 * 86400 ? 86400 : total >= 2 * 3600 ? 3600 : 60;
    const char* unitName = unit == 86400 ? "days" : unit == 3600 ? "hours" : "minutes";
    auto X = [&](double seconds) { return static_cast<float>(kLeft + (kRight - kLeft) * seconds / total); };
    const double xStep = NiceStep(total / unit, 7);

    for (int p = 0; p < kPanels; ++p) {
        const Panel& panel = panels[p];
        const float top = kPanelTop[p], bottom = top + kPanelHeight;
        Image* frame = ui::Panel(canvas, panel.name, {(kLeft + kRight) / 2, (top + bottom) / 2},
                                 {kRight - kLeft + 20, kPanelHeight + 20}, palette::Dusk.Shade(-0.35f),
                                 palette::Night, 18, 0);
        frame->outlineColor = panel.color.WithAlpha(0.5f);
        frame->outlineWidth = 3;
        ui::Label(canvas, "PanelTitle", {kLeft + 380, top + 30}, {720, 46}, panel.name, 36, panel.color, true,
                  HAlign::Left);

        // The value range, on a log scale for the figures that grow by powers of ten.
        double lo = 1e300, hi = -1e300;
        // Both series of a panel feed one range, since they share the axis.
        for (const ChartSample& s : samples)
            for (int k = 0; k < (panel.second ? 2 : 1); ++k) {
                double v = k ? panel.second(s) : panel.value(s);
                if (panel.logScale) {
                    // Zero has no logarithm, so such values do not count towards the range.
                    if (!(v > 0)) continue;
                    v = std::log10(v);
                }
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        // Still crossed over when no value counted, as with a log panel that is zero throughout;
        // the axis then gets a range of its own.
        if (lo > hi) lo = 0, hi = 1;
        if (panel.logScale) {
            // Widened to whole powers of ten: values from 30 to 4000 have logarithms 1.48 to 3.60,
            // so the axis runs from 1 to 4, that is 10 to 10000.
            lo = std::floor(lo);
            hi = std::ceil(hi);
        } else {
            lo = std::min(lo, 0.0);
        }
        // A flat series would give a height of zero, by which Y divides.
        if (hi - lo < 1) hi = lo + 1;
        const double yStep = panel.logScale ? std::max(1.0, std::ceil((hi - lo) / 4)) : NiceStep(hi - lo, 4);
        // Lifts the top to a full step, so the highest line lies on the upper edge: a maximum of
        // 23 with step 5 gives 25.
        if (!panel.logScale) hi = std::ceil(hi / yStep) * yStep;
        const float plotTop = top + 62, plotBottom = bottom - 10;
        // Takes the plain value on both kinds of scale. On a log scale anything below the bottom
        // is held at the bottom. Pixels count downwards, so larger values are subtracted from
        // plotBottom.
        auto Y = [&](double v) {
            if (panel.logScale) v = std::log10(std::max(v, std::pow(10.0, lo)));
            return static_cast<float>(plotBottom - (plotBottom - plotTop) * (v - lo) / (hi - lo));
        };
        for (double t = std::ceil(lo / yStep) * yStep; t <= hi + 1e-9; t += yStep) {
            // On a log scale t is an exponent, and Y expects a plain value: t = 3 becomes 1000.
            const double value = panel.logScale ? std::pow(10.0, t) : t;
            const float y = Y(value);
            Rule(canvas, {(kLeft + kRight) / 2, y}, {kRight - kLeft, 2}, palette::Cream.WithAlpha(0.14f));
            const std::string label = panel.logScale ? CurrencyController::FormatToString(value) : Number(t);
            ui::Label(canvas, "Tick", {kLeft - 85, y}, {150, 40}, label, 34, palette::Cream.WithAlpha(0.85f),
                      false, HAlign::Right)
                ->minFontSize = 26;
        }
        for (double t = 0; t <= total / unit + 1e-9; t += xStep)
            Rule(canvas, {X(t * unit), (plotTop + plotBottom) / 2}, {2, plotBottom - plotTop},
                 palette::Cream.WithAlpha(0.10f));

        for (int k = 0; k < (panel.second ? 2 : 1); ++k) {
            auto* line = canvas->AddChild(panel.name + "Line")->AddComponent<ChartLine>();
            line->color = k ? panel.secondColor : panel.color;
            const auto& value = k ? panel.second : panel.value;
            for (size_t i = 0; i < samples.size(); ++i) {
                const ChartSample& s = samples[i];
                const double v = value(s);
                // Left out, not drawn at the bottom: the line begins at the first positive value
                // and runs straight across later gaps.
                if (panel.logScale && !(v > 0)) continue;
                const Vec2 pt{X(s.seconds), Y(v)};
                // An extra point at the new time and the old height makes the line run level and
                // then jump, instead of sloping between two samples as if the level had risen
                // gradually.
                if (panel.steps && !line->points.empty())
                    line->points.push_back({pt.x, line->points.back().y});
                line->points.push_back(pt);
            }
        }
    }
    // The shared time axis under the last panel.
    const float axisY = kPanelTop[kPanels - 1] + kPanelHeight + 40;
    // Uses the same steps as the upright lines in the panels, so each label stands under its line.
    for (double t = 0; t <= total / unit + 1e-9; t += xStep)
        ui::Label(canvas, "TimeTick", {X(t * unit), axisY}, {140, 40}, Number(t), 34,
                  palette::Cream.WithAlpha(0.85f), false);
    ui::Label(canvas, "TimeAxis", {(kLeft + kRight) / 2, axisY + 60}, {600, 50},
              Format("Time played ({0})", unitName), 38, palette::Cream);

    if (!SdlBackend::RenderToPng(ctx, path, 1080, 1920)) {
        error = "could not write " + path;
        return false;
    }
    return true;
}

}  // namespace lk
