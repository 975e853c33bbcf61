/*
 * Builds the board's node tree from the content and returns the manager wired to it. Scenery,
 * effects, combo text and keyboard control are made at once, while pieces come later through a
 * callback handed to the manager. Each piece carries an animator whose state and trigger names are
 * the ones MatchPiece plays and sets, so the two must change together. The layout is centred on
 * the root node, with row 0 at the bottom.
 */
#include "game/match3/MatchScene.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Particles.h"
#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/KeyGrab.h"
#include "engine/ui/Widgets.h"
#include "game/art/GameSounds.h"
#include "game/match3/ComboReadout.h"
#include "game/match3/MatchData.h"
#include "game/match3/MatchIcons.h"
#include "game/match3/MatchKeys.h"
#include "game/match3/MatchManager.h"
#include "game/match3/MatchPiece.h"
#include "game/match3/ParticleSystemHueShifter.h"

#include <cmath>

namespace lk {

namespace {

constexpr float kPi = 3.14159265f;

// Decoration is left out of pointer hits, so that the shine and ring lying over an icon do not
// take the press meant for it. The tiles turn this back on for themselves.
Image* AddImage(Node* n, Shape shape, Color c) {
    auto* img = n->AddComponent<Image>();
    img->shape = shape;
    img->color = c;
    img->raycastTarget = false;
    return img;
}

// The piece's looks: waiting to pop in, popping in, resting, pulsing while pressed or aimed at,
// and the pop of an explosion that leaves it hidden until it is refilled.
void AddPieceAnimator(MatchPiece* piece, Node* icon, Node* ring) {
    auto* a = icon->AddComponent<Animator>();
    piece->animator = a;
    auto state = [&](const char* name, float duration, bool loop, std::function<void(float)> sample,
                     const char* next = "") {
        Animator::State s;
        s.name = name;
        s.duration = duration;
        s.loop = loop;
        s.unscaled = false;
        s.sample = std::move(sample);
        s.next = next;
        a->AddState(std::move(s));
    };
    // Sets scale, rotation, ring and tint together, so that entering a resting state also clears
    // the spin and white flash left by an explosion. It captures by value because the samplers
    // outlive this function.
    auto rest = [piece, icon, ring](float scale, bool ringOn) {
        icon->scale = {scale, scale};
        icon->rotation = 0;
        ring->SetActive(ringOn);
        if (piece->pieceGraphic && piece->type) piece->pieceGraphic->color = piece->type->color;
    };
    state("PotionIn", 0, false, [rest](float) { rest(0, false); });
    // OutBack runs past 1 before settling, which gives the pop its bounce; the clamp keeps the
    // scale from going negative.
    state(
        "In", 0.32f, false, [rest](float t) { rest(std::max(0.0f, Evaluate(Ease::OutBack, t)), false); },
        "Idle");
    state("Idle", 0, false, [rest](float) { rest(1, false); });
    // One whole sine wave fits in each loop, so the pulse repeats without a jump. The scale swings
    // between 1.06 and 1.14 and the outline's alpha between 0.5 and 1.
    state("Highlight", 0.9f, true, [rest, ring](float t) {
        rest(1.1f + 0.04f * std::sin(t * 2 * kPi), true);
        if (auto* img = ring->GetComponent<Image>())
            img->outlineColor.a = 0.75f + 0.25f * std::sin(t * 2 * kPi);
    });
    // The swell takes the first 35% of 0.34 seconds, about 0.12 seconds, and both formulas give
    // 1.35 at the join. InBack dips below zero at first, so the icon grows slightly more before it
    // shrinks to nothing.
    state(
        "Match", 0.34f, false,
        [piece, icon, ring](float t) {
            // A quick swell with a white flash, then a spin down to nothing.
            const float s = t < 0.35f ? 1 + 0.35f * Evaluate(Ease::OutQuad, t / 0.35f)
                                      : 1.35f * (1 - Evaluate(Ease::InBack, (t - 0.35f) / 0.65f));
            icon->scale = {std::max(0.0f, s), std::max(0.0f, s)};
            icon->rotation = t < 0.35f ? 0 : 40 * (t - 0.35f) / 0.65f;
            ring->SetActive(false);
            // Reduced motion drops only the white flash; the swell and spin still play, and the
            // state still ends hidden.
            if (piece->pieceGraphic && piece->type && !piece->Ctx().Tweens().reducedMotion)
                piece->pieceGraphic->color =
                    Color::Lerp(piece->type->color, colors::White, t < 0.35f ? t / 0.35f * 0.8f : 0.8f);
        },
        "Gone");
    state("Gone", 0, false, [rest](float) { rest(0, false); });
    a->SetDefaultState("PotionIn");
    a->AddTransition({"PotionIn", "In", "In", true, true});
    // The only transition into Match names no source state, since Explode sets the trigger without
    // checking what the piece is showing.
    a->AddTransition({"", "Match", "Match", true, true});
    a->AddTransition({"Idle", "Highlight", "Highlight", true, false});
    a->AddTransition({"In", "Highlight", "Highlight", true, false});  // pressed while popping in
    // Lowering the flag, on release or when the drag aims elsewhere, brings the piece back to
    // rest.
    a->AddTransition({"Highlight", "Idle", "Highlight", false, false});
}

MatchPiece* MakePiece(Node* holder, float cell) {
    Node* n = holder->AddChild("Piece");
    n->size = {cell, cell};
    auto* piece = n->AddComponent<MatchPiece>();

    // Placed beside the icon rather than below it, so the sparks do not shrink and spin with the
    // exploding icon. Their colours are set by SetType.
    Node* sparks = n->AddChild("Sparks");
    auto* burst = sparks->AddComponent<ParticleBurst>();
    burst->burstCount = 10;
    burst->lifetime = 0.45f;
    burst->speedMin = 160;
    burst->speedMax = 420;
    burst->sizeMin = 6;
    burst->sizeMax = 13;
    burst->gravity = 400;
    burst->shape = ParticleShape::Spark;
    burst->unscaled = false;
    piece->particleColour = burst;

    Node* icon = n->AddChild("Icon");
    icon->size = {cell - 12, cell - 12};
    auto* graphic = icon->AddComponent<Image>();
    graphic->shape = Shape::Circle;
    graphic->raycastTarget = true;  // the icon, wherever it sits, is what a press lands on
    graphic->shadow = 5;
    piece->pieceGraphic = graphic;
    piece->iconHolder = icon;

    // Shine and ring are children of the icon, so they travel, scale and turn with it.
    Node* shine = icon->AddChild("Shine");
    shine->size = icon->size;
    piece->shineGraphic = AddImage(shine, Shape::Circle, colors::White);

    Node* ring = icon->AddChild("Ring");
    ring->size = {cell - 2, cell - 2};
    auto* ringImg = AddImage(ring, Shape::RoundedRect, colors::White.WithAlpha(0.12f));
    ringImg->cornerRadius = 26;
    ringImg->outlineColor = colors::Gold;
    ringImg->outlineWidth = 6;
    ring->SetActive(false);

    // Comes after the icon and ring exist, because the samplers capture both nodes.
    AddPieceAnimator(piece, icon, ring);
    return piece;
}

// Two emitters make one burst: large stars, and a softer dust below them with its own hue shifter.
// Only the stars' shifter is returned, so the dust is reached through the node tree.
ParticleSystemHueShifter* MakeBurst(Node* parent) {
    Node* n = parent->AddChild("Burst");
    auto* p = n->AddComponent<ParticleBurst>();
    p->burstCount = 24;
    p->lifetime = 0.8f;
    p->speedMin = 260;
    p->speedMax = 700;
    p->sizeMin = 18;
    p->sizeMax = 34;
    p->gravity = 600;
    p->shape = ParticleShape::Star;
    p->unscaled = false;
    // Keys of one hue at several strengths, and white: the shifter keeps each key's strength.
    p->colors = {Color::RGB(0xff7070), Color::RGB(0xff2a2a), Color::RGB(0xffc0c0), colors::White};
    auto* h = n->AddComponent<ParticleSystemHueShifter>();
    h->particles = p;
    h->countToEmit = 24;

    Node* dust = n->AddChild("Dust");
    auto* d = dust->AddComponent<ParticleBurst>();
    d->lifetime = 0.5f;
    d->speedMin = 60;
    d->speedMax = 200;
    d->sizeMin = 26;
    d->sizeMax = 48;
    d->gravity = 0;
    d->shape = ParticleShape::Circle;
    d->unscaled = false;
    d->colors = {Color::RGB(0xffd0d0, 0.8f), Color::RGB(0xff9090, 0.6f)};
    auto* dh = dust->AddComponent<ParticleSystemHueShifter>();
    dh->particles = d;
    dh->countToEmit = 10;
    return h;
}

}  // namespace

MatchManager* BuildMatchBoard(GameContext& ctx, Node* parent, const MatchContent& content, IMatchHost* host) {
    (void)ctx;
    RegisterMatchIcons();
    const int n = content.rows;
    const float cell = content.cellSize;
    // Side, tray and tiles are worked out from rows alone, so the content needs as many columns as
    // rows.
    const float side = n * cell;

    Node* root = parent->AddChild("MatchBoard");
    root->position = content.boardCentre;
    root->size = {side, side};
    auto* m = root->AddComponent<MatchManager>();
    m->rows = content.rows;
    m->columns = content.columns;
    m->pieceTypes = content.pieceTypes;
    m->dragMode = content.dragMode;
    m->swapBack = content.swapBack;
    m->diagonalMatches = content.diagonalMatches;
    m->dragThreshold = content.dragThreshold;
    m->pixelsPerUnit = content.pixelsPerUnit;
    m->cellSize = cell;
    m->host = host;
    m->matchEffect = GameSounds::MakeClip("Match");

    // The tray: a dark rounded board with a soft shadow and a rim, and a tile per cell.
    Node* tray = root->AddChild("Tray");
    // The extra 40 leaves a 20 pixel border on each side: eight cells of 120 make 960, and the
    // tray 1000.
    tray->size = {side + 40, side + 40};
    auto* trayImg = AddImage(tray, Shape::RoundedRect, Color::RGB(0x2a1d45));
    trayImg->gradientBottom = Color::RGB(0x9080b0);
    trayImg->cornerRadius = 44;
    trayImg->shadow = 16;
    trayImg->outlineColor = Color::RGB(0x120a22);
    trayImg->outlineWidth = 6;
    Node* tiles = root->AddChild("Tiles");
    // For eight cells of 120, mid is 3.5, so column 0 sits at x = -420 and row 0 at y = 420. Rows
    // are subtracted from mid because the canvas runs downwards while rows count upwards.
    const float mid = (n - 1) / 2.0f;
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) {
            Node* t = tiles->AddChild("Tile");
            t->position = {(c - mid) * cell, (mid - r) * cell};
            t->size = {cell - 8, cell - 8};
            auto* img =
                AddImage(t, Shape::RoundedRect, (c + r) % 2 ? Color::RGB(0x3b2c60) : Color::RGB(0x33264f));
            img->gradientBottom = Color::RGB(0xc0b8d8);
            img->cornerRadius = 20;
            // Caught, though nothing handles a press on them: the board stays in the keyboard's
            // reach while a piece is away (popping, falling) from the cell under its cursor.
            img->raycastTarget = true;
        }

    Node* holder = root->AddChild("Pieces");
    m->matchPieceHolder = holder;
    // The cell size is copied into the callback, which is kept by the manager and runs after this
    // function's locals are gone.
    m->matchPieceObject = [cell](Node* h) { return MakePiece(h, cell); };

    Node* bursts = root->AddChild("Bursts");
    m->burstEffects.push_back(MakeBurst(bursts));

    Node* comboNode = root->AddChild("Combo");
    // Negative y is up, so the text is centred 80 pixels above the board's top edge.
    comboNode->position = {0, -side / 2 - 80};
    comboNode->size = {900, 120};
    auto* text = comboNode->AddComponent<Text>();
    text->fontSize = 88;
    text->minFontSize = 40;
    text->bold = true;
    text->wrap = false;
    text->outlineColor = Color::RGB(0x1a0d2e);
    text->outlineWidth = 6;
    auto* combo = comboNode->AddComponent<ComboReadout>();
    combo->textComponent = text;
    // An empty list keeps the colours the readout already has.
    if (!content.comboTierColours.empty()) combo->tierColours = content.comboTierColours;
    m->combo = combo;

    // The board from the keyboard: a cursor over the cells, and the keys taken while a piece is
    // chosen (on a leaf of its own, so any press of the pointer lets the piece go).
    auto* keys = root->AddComponent<MatchKeys>();
    keys->manager = m;
    keys->grab = root->AddChild("KeyGrab")->AddComponent<KeyGrab>();
    return m;
}

}  // namespace lk
