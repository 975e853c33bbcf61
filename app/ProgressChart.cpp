#include "app/ProgressChart.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"
#include "presentation/Palette.h"
#include "presentation/UiKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace lk {

void ChartRecorder::Tick(GameContext& ctx, double seconds) {
    if (seconds < nextAt_) return;
    nextAt_ += interval_;
    ChartSample s;
    s.seconds = seconds;
    if (auto* zones = ZoneManager::Instance(ctx)) s.zone = zones->currentLevel + 1;
    if (auto* gm = GameManager::Instance(ctx)) s.highestLevel = gm->highestReached + 1;
    const double gold = [&] {
        auto* cc = CurrencyController::Instance(ctx);
        return cc ? cc->TotalGoldEver() : 0.0;
    }();
    if (lastGold_ >= 0 && seconds > lastAt_)
        s.goldPerSecond = std::max(0.0, (gold - lastGold_) / (seconds - lastAt_));
    lastGold_ = gold;
    lastAt_ = seconds;
    samples_.push_back(s);
}

namespace {

// The canvas is the game's portrait one; three panels share the time axis.
constexpr float kLeft = 170, kRight = 1030;
constexpr float kPanelTop[3] = {250, 770, 1290};
constexpr float kPanelHeight = 440;

// A series drawn straight into the draw list: points in canvas pixels.
class ChartLine : public Component, public IDrawable {
  public:
    std::vector<Vec2> points;
    Color color = colors::White;
    float width = 5;
    void Draw(DrawList& dl, const Affine& world) override {
        if (points.size() < 2) return;
        std::vector<Vec2> w;
        w.reserve(points.size());
        for (Vec2 p : points) w.push_back(world.Apply(p));
        dl.AddPolyline(w, width, color);
    }
    std::string TypeName() const override { return "ChartLine"; }
};

double NiceStep(double range, int ticks) {
    if (!(range > 0)) return 1;
    const double raw = range / ticks, mag = std::pow(10.0, std::floor(std::log10(raw))), norm = raw / mag;
    return (norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10) * mag;
}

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
    std::function<double(const ChartSample&)> value;
    bool steps;  // a level that jumps, drawn as a staircase
};

}  // namespace

bool DrawProgressChart(const std::vector<ChartSample>& samples, const std::string& title,
                       const std::string& path, std::string& error) {
    if (samples.size() < 2) {
        error = "the run was too short to chart";
        return false;
    }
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

    const Panel panels[3] = {
        {"Zone", palette::Green, false, [](const ChartSample& s) { return static_cast<double>(s.zone); },
         true},
        {"Highest monster level", Color::RGB(0xd9a6ff), false,
         [](const ChartSample& s) { return static_cast<double>(s.highestLevel); }, true},
        {"Gold per second (log scale)", palette::Gold, true,
         [](const ChartSample& s) { return s.goldPerSecond; }, false},
    };
    // The legend: a swatch and a name for each series.
    for (int i = 0; i < 3; ++i) {
        const float x = 60 + i * 340.0f;
        Rule(canvas, {x + 25, 150}, {50, 12}, panels[i].color);
        const char* names[3] = {"Zone", "Monster level", "Gold per second"};
        ui::Label(canvas, "Legend", {x + 185, 150}, {270, 50}, names[i], 36, palette::Cream, false,
                  HAlign::Left)
            ->minFontSize = 30;
    }

    const double total = samples.back().seconds;
    const double unit = total >= 2 * 86400 ? 86400 : total >= 2 * 3600 ? 3600 : 60;
    const char* unitName = unit == 86400 ? "days" : unit == 3600 ? "hours" : "minutes";
    auto X = [&](double seconds) { return static_cast<float>(kLeft + (kRight - kLeft) * seconds / total); };
    const double xStep = NiceStep(total / unit, 7);

    for (int p = 0; p < 3; ++p) {
        const Panel& panel = panels[p];
        const float top = kPanelTop[p], bottom = top + kPanelHeight;
        Image* frame = ui::Panel(canvas, panel.name, {(kLeft + kRight) / 2, (top + bottom) / 2},
                                 {kRight - kLeft + 20, kPanelHeight + 20}, palette::Dusk.Shade(-0.35f),
                                 palette::Night, 18, 0);
        frame->outlineColor = panel.color.WithAlpha(0.5f);
        frame->outlineWidth = 3;
        ui::Label(canvas, "PanelTitle", {kLeft + 380, top + 34}, {720, 50}, panel.name, 38, panel.color, true,
                  HAlign::Left);

        // The value range, on a log scale for gold.
        double lo = 1e300, hi = -1e300;
        for (const ChartSample& s : samples) {
            double v = panel.value(s);
            if (panel.logScale) {
                if (!(v > 0)) continue;
                v = std::log10(v);
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (lo > hi) lo = 0, hi = 1;
        if (panel.logScale) {
            lo = std::floor(lo);
            hi = std::ceil(hi);
        } else {
            lo = std::min(lo, 0.0);
        }
        if (hi - lo < 1) hi = lo + 1;
        const double yStep = panel.logScale ? std::max(1.0, std::ceil((hi - lo) / 6)) : NiceStep(hi - lo, 5);
        if (!panel.logScale) hi = std::ceil(hi / yStep) * yStep;
        const float plotTop = top + 70, plotBottom = bottom - 10;
        auto Y = [&](double v) {
            if (panel.logScale) v = std::log10(std::max(v, std::pow(10.0, lo)));
            return static_cast<float>(plotBottom - (plotBottom - plotTop) * (v - lo) / (hi - lo));
        };
        for (double t = std::ceil(lo / yStep) * yStep; t <= hi + 1e-9; t += yStep) {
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

        auto* line = canvas->AddChild(panel.name + "Line")->AddComponent<ChartLine>();
        line->color = panel.color;
        for (size_t i = 0; i < samples.size(); ++i) {
            const ChartSample& s = samples[i];
            const double v = panel.value(s);
            if (panel.logScale && !(v > 0)) continue;
            const Vec2 pt{X(s.seconds), Y(v)};
            if (panel.steps && !line->points.empty()) line->points.push_back({pt.x, line->points.back().y});
            line->points.push_back(pt);
        }
    }
    // The shared time axis under the last panel.
    const float axisY = kPanelTop[2] + kPanelHeight + 40;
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
