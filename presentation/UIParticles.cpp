/*
 * Draws soft drifting motes behind the screen being followed and keeps them placed as the window
 * changes. Follow hands a screen and its fade group to the pairs and raises a pending flag;
 * LateUpdate lowers the flag and calls PlaceParticles, so several requests in one frame cost one
 * placement. Placement moves the motes to the screen and writes the card's size into their area,
 * which SoftMotes notices in its own Update and scatters anew. Showing is separate from following:
 * SetShowBackParticles switches the nodes whatever their target.
 */
#include "presentation/UIParticles.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/DrawStamp.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace lk {

void SoftMotes::OnEnable() {
    Scatter();
}

// Homes spread over a band round the rectangle's edges, where the card does not hide them.
void SoftMotes::Scatter() {
    motes_.clear();
    // Remembering the size scattered for keeps Update from scattering again until area changes.
    scatteredFor_ = area;
    Random& rng = Ctx().looksRandom;
    const Vec2 half = area * 0.5f;
    for (int i = 0; i < count; ++i) {
        Mote m;
        const float side = rng.Range(0.0f, 1.0f);
        const float along = rng.Range(-1.0f, 1.0f);
        const float out = rng.Range(0.0f, 1.0f) * margin;
        // A quarter of the range goes to each side. With area 900 x 1300 and margin 130, side 0.1
        // and along 1 give x = 450 + 65 = 515 and y between -650 and -780.
        if (side < 0.5f)  // above or below
            m.home = {along * (half.x + margin * 0.5f), (side < 0.25f ? -1 : 1) * (half.y + out)};
        else  // left or right
            m.home = {(side < 0.75f ? -1 : 1) * (half.x + out), along * (half.y + margin * 0.5f)};
        m.radius = rng.Range(radiusMin, radiusMax);
        m.phase = rng.Range(0.0f, 6.2831853f);
        m.speed = rng.Range(0.35f, 0.9f);
        m.wander = rng.Range(12.0f, 40.0f);
        // An empty palette gives white, so no index is drawn for an empty vector.
        m.color =
            colors.empty() ? colors::White : colors[static_cast<size_t>(rng.Range(0, int(colors.size())))];
        motes_.push_back(m);
    }
}

void SoftMotes::Update(float) {
    time_ += Ctx().time.unscaledDeltaTime;
    // A change to margin, count, radii or colours does not trigger this; it shows at the next
    // scatter.
    if (area.x != scatteredFor_.x || area.y != scatteredFor_.y) Scatter();
}

// Adds what Draw reads from the motes, the clock and the group. A value Draw starts to use must be
// added here too, or a change in it would leave the stamp as it was.
bool SoftMotes::StampDraw(DrawStamp& stamp, const Affine&, float) const {
    stamp.Add(fadeWith ? fadeWith->alpha : 1.0f);
    stamp.Add(time_);
    stamp.Add(static_cast<uint64_t>(motes_.size()));
    for (const Mote& m : motes_) {
        stamp.Add(m.home);
        stamp.Add(m.radius);
        stamp.Add(m.phase);
        stamp.Add(m.speed);
        stamp.Add(m.wander);
        stamp.Add(m.color);
    }
    return true;
}

void SoftMotes::Draw(DrawList& dl, const Affine& world) {
    const float fade = fadeWith ? std::clamp(fadeWith->alpha, 0.0f, 1.0f) : 1.0f;
    if (fade <= 0) return;
    for (const Mote& m : motes_) {
        // A wander of 40 sways the mote up to 40 across and 28 down. The cosine runs at 0.8 of the
        // sine's rate, so the path is no plain ellipse.
        const float t = time_ * m.speed + m.phase;
        const Vec2 p = m.home + Vec2{std::sin(t) * m.wander, std::cos(t * 0.8f) * m.wander * 0.7f};
        // Each breathes: grows a little and glows brighter, then dims.
        const float breath = 0.5f + 0.5f * std::sin(t * 1.7f);
        // breath runs from 0 to 1: a radius of 20 swells from 17 to 23 while alpha goes from 0.45
        // to 0.9 of the fade.
        const float r = m.radius * (0.85f + 0.3f * breath);
        const float a = fade * (0.45f + 0.45f * breath);
        dl.AddEllipse(world, p, {r * 2.2f, r * 2.2f}, m.color.WithAlpha(a * 0.45f), m.color.WithAlpha(0));
        dl.AddEllipse(world, p, {r * 0.6f, r * 0.6f}, colors::White.WithAlpha(a),
                      m.color.WithAlpha(a * 0.5f));
    }
}

// The height maps to -5..5 and the width to a share of that set by the aspect. In a 1080 x 1920
// window c is 0.21875, so the left edge lands at -2.8125 and the right at 2.8125. An empty window
// gives the origin instead of a division by zero.
Vec2 UIParticles::EffectPosition(Vec2 pixel, Vec2 size) {
    if (size.x <= 0 || size.y <= 0) return {0, 0};
    const float x = pixel.x / size.x, y = pixel.y / size.y;
    const float c = (1 - size.x / size.y) / 2;
    return {Lerp(-5.0f, 5.0f, Lerp(c, 1 - c, x)), Lerp(-5.0f, 5.0f, y)};
}

// Undoes EffectPosition for the same size: in a 1080 x 1920 window, effect x 0 gives (0.5 -
// 0.21875) / 0.5625 = 0.5, which is pixel 540.
Vec2 UIParticles::PixelPosition(Vec2 effect, Vec2 size) {
    if (size.x <= 0 || size.y <= 0) return {0, 0};
    const float aspect = size.x / size.y;
    const float c = (1 - aspect) / 2;
    const float x = ((effect.x + 5) / 10 - c) / aspect;
    const float y = (effect.y + 5) / 10;
    return {x * size.x, y * size.y};
}

void UIParticles::ReadScreen() {
    logPending_ = true;
    const ScreenInfo& s = Ctx().screen;
    // At least 1 each way, so the aspect never divides by zero.
    screenSize = {static_cast<float>(std::max(1, s.windowWidth)),
                  static_cast<float>(std::max(1, s.windowHeight))};
    aspectRatio = screenSize.x / screenSize.y;
}

void UIParticles::Start() {
    ReadScreen();
    placePending_ = true;  // one frame later, once the interface has laid itself out
}

void UIParticles::OnEnable() {
    // Coming back from the background may bring another window shape.
    subs.Add(Ctx().onApplicationPause, [this](bool paused) {
        if (!paused) placePending_ = true;
    });
}

void UIParticles::PlaceParticles() {
    const ScreenInfo& s = Ctx().screen;
    const float scale = s.scale > 0 ? s.scale : 1;
    for (ParticlePair& pair : particles) {
        // After Follow(nullptr) a pair has no target and stays where it was last put.
        if (!pair.target || !pair.particles) continue;
        const Vec2 canvas = pair.target->WorldPosition();
        const Vec2 pixel{canvas.x * scale + s.offsetX, canvas.y * scale + s.offsetY};
        pair.effectPosition = EffectPosition(pixel, screenSize);
        // The effect camera sees what the interface camera does: its units go back to canvas
        // pixels through the same window.
        const Vec2 back = PixelPosition(pair.effectPosition, screenSize);
        pair.particles->SetWorldPosition({(back.x - s.offsetX) / scale, (back.y - s.offsetY) / scale});
        if (pair.particleSystem) {
            // A screen's root may cover the whole canvas, so the child named "Card" gives the size
            // when there is one; otherwise the target's own size serves.
            Node* card = pair.target->FindChild("Card");
            const Node* sized = card ? card : pair.target;
            pair.particleSystem->area = {sized->size.x * sized->scale.x, sized->size.y * sized->scale.y};
        }
    }
    ++placements;
    if (logPending_) {
        logPending_ = false;
        for (const ParticlePair& pair : particles)
            Ctx().log.Info(
                Format("Interface particles at ({0:.3f}, {1:.3f}) of a {2}x{3} window, aspect {4:.4f}",
                       (PixelPosition(pair.effectPosition, screenSize).x / screenSize.x),
                       (PixelPosition(pair.effectPosition, screenSize).y / screenSize.y), screenSize.x,
                       screenSize.y, aspectRatio));
    }
}

void UIParticles::SetShowBackParticles(bool show) {
    showing_ = show;
    for (ParticlePair& pair : particles)
        if (pair.particles && pair.particles->ActiveSelf() != show) pair.particles->SetActive(show);
}

void UIParticles::Follow(Node* screen) {
    // The pointer alone is not enough: a new screen may sit at the address of a destroyed one,
    // which the expired token reveals.
    if (screen == following_ && !followingAlive_.expired()) return;
    following_ = screen;
    followingAlive_ = screen ? screen->AliveToken() : std::weak_ptr<void>();
    Group* group = screen ? screen->GetComponent<Group>() : nullptr;
    for (ParticlePair& pair : particles) {
        pair.target = screen;
        if (pair.particleSystem) pair.particleSystem->fadeWith = group;
    }
    placePending_ = true;
}

void UIParticles::LateUpdate(float) {
    // Must come first: the steps below dereference following_, which dangles once its token has
    // expired.
    if (following_ && followingAlive_.expired()) Follow(nullptr);
    const ScreenInfo& s = Ctx().screen;
    if (s.windowWidth != static_cast<int>(screenSize.x) || s.windowHeight != static_cast<int>(screenSize.y)) {
        ReadScreen();
        placePending_ = true;
    }
    // Just under the screen followed, over the backdrop and whatever lies beneath that screen.
    if (following_ && following_->Parent() == GetNode().Parent()) {
        const int at = following_->SiblingIndex();
        const int mine = GetNode().SiblingIndex();
        // Coming from below, the layer's own removal shifts the screen down by one, hence at - 1:
        // from 1 with the screen at 4 it goes to 3. From 6 it takes 4 and pushes the screen to 5.
        if (mine != at - 1) GetNode().SetSiblingIndex(mine < at ? at - 1 : at);
    }
    if (placePending_) {
        placePending_ = false;
        PlaceParticles();
    }
}

UIParticles* BuildUIParticles(Node* screens) {
    if (!screens) return nullptr;
    Node* layer = screens->AddChild("BackParticles");
    auto* ui = layer->AddComponent<UIParticles>();
    Node* motesNode = layer->AddChild("CardMotes");
    auto* motes = motesNode->AddComponent<SoftMotes>();
    ui->particles.push_back({nullptr, motesNode, motes, {}});
    // Hidden until SetShowBackParticles(true), and without a target until Follow.
    motesNode->SetActive(false);
    return ui;
}

}  // namespace lk
