/*
 * Pays gold and gem rewards into the balance at once and then shows them as pieces flying to a
 * counter's icon. The static Add methods lead to Burst, which splits the amount into shares,
 * queues a Flight and credits the balance; Update moves the pieces and raises OnReceiveCurrency as
 * shares land. Without an enabled blast or a target, credit and event happen in the same call.
 * flights_ holds what the counters have yet to show, so a share must leave it exactly when its
 * event is due. Piece nodes are pooled per currency and reused.
 */
#include "game/rewards/CurrencyBlast.h"

#include "engine/anim/Ease.h"
#include "engine/anim/Particles.h"
#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeindex>

namespace lk {

namespace {

// Whole amounts below this split into whole shares exactly.
constexpr double kExactWhole = 9007199254740992.0;  // 2^53
// Floor for the flight speed in Update. With a speed of zero or less, flights would never land and
// the counters would never catch up.
constexpr float kSlowestSpeed = 0.05f;

// Splits amount over n shares whose sum, added in order, is exactly amount: the whole part in
// whole shares as even as can be (7 over 3 is 3, 2, 2; 3 over 5 is 1, 1, 1, 0, 0) and any
// fraction on the last one. A balance then grows by exactly what one credit of the amount would
// have added. Amounts too large for whole units split evenly, the last share taking the rest.
std::vector<double> SplitShares(double amount, int n) {
    std::vector<double> shares;
    // No pieces means no shares; Burst then keeps the whole amount in the flight's unsplit field.
    if (n <= 0) return shares;
    shares.reserve(n);
    double mag = std::fabs(amount);
    if (mag < kExactWhole) {
        double whole = std::floor(mag);
        auto units = static_cast<int64_t>(whole);
        int64_t q = units / n, r = units % n;
        double sign = amount < 0 ? -1.0 : 1.0;
        for (int j = 0; j < n; ++j) shares.push_back(static_cast<double>(q + (j < r ? 1 : 0)));
        // 7.5 over 3 becomes 3, 2, 2.5. With the fraction last, the sums before it are whole
        // numbers, which a double holds exactly at this size.
        shares.back() += mag - whole;
        // The split works on the magnitude, so the sign goes on at the end: -7 over 3 is -3, -2,
        // -2.
        for (double& s : shares) s *= sign;
        return shares;
    }
    double part = amount / n, sum = 0;
    for (int j = 0; j + 1 < n; ++j) {
        shares.push_back(part);
        sum += part;
    }
    // Taken as the difference from the running sum rather than as another equal part, so rounding
    // in the earlier shares is made up here.
    shares.push_back(amount - sum);
    return shares;
}

// q is the fraction of the piece's own flight. The piece pops from 0.35 to 1.15, settles at 1 by q
// = 0.2, and shrinks to 0.72 from q = 0.88 on; at q = 0.05 it is 0.75. Neighbouring ranges meet at
// the same scale, so a changed value must be changed on both sides or the piece jumps.
float PieceScale(float q) {
    if (q < 0.1f) return Lerp(0.35f, 1.15f, q / 0.1f);
    if (q < 0.2f) return Lerp(1.15f, 1.0f, (q - 0.1f) / 0.1f);
    if (q < 0.88f) return 1.0f;
    return Lerp(1.0f, 0.72f, Clamp01((q - 0.88f) / 0.12f));
}

Node* MakePiece(Node* parent, const std::string& name, const std::string& sprite, float size) {
    Node* n = parent->AddChild(name);
    n->size = {size, size};
    auto* img = n->AddComponent<Image>();
    img->sprite = sprite;
    img->raycastTarget = false;  // taps go through flying coins
    return n;
}

ParticleBurst* LandBurst(Node* parent, const std::string& name, std::vector<Color> cols) {
    auto* p = parent->AddChild(name)->AddComponent<ParticleBurst>();
    p->colors = std::move(cols);
    p->shape = ParticleShape::Star;
    p->burstCount = 6;
    p->lifetime = 0.4f;
    p->speedMin = 120;
    p->speedMax = 300;
    p->sizeMin = 8;
    p->sizeMax = 15;
    p->gravity = 300;
    return p;
}

}  // namespace

CurrencyBlast* CurrencyBlast::Instance(GameContext& ctx) {
    return ctx.Instance<CurrencyBlast>();
}

Event<double, CurrencyType>& CurrencyBlast::OnReceiveCurrency(GameContext& ctx) {
    return ctx.Statics<CurrencyBlastShared>().OnReceiveCurrency;
}

float CurrencyBlast::DefaultPathCurve(float t) {
    // Spring out a quarter of the way, hang for a breath, then swoop into the counter.
    t = Clamp01(t);
    constexpr float kBurst = 0.25f, kOut = 0.25f;
    if (t < kBurst) return kOut * Evaluate(Ease::OutCubic, t / kBurst);
    // x restarts at 0 for the remaining three quarters of the time, and its weights 0.3 and 0.7
    // add up to 1, so the curve joins at 0.25 and ends at 1. For t = 0.625, x is 0.5 and the place
    // about 0.49.
    float x = (t - kBurst) / (1 - kBurst);
    return kOut + (1 - kOut) * (0.3f * x + 0.7f * x * x);
}

// A disabled blast is treated like a missing one, because its flights would not be moved. The
// callers then fall back to CreditNow.
bool CurrencyBlast::Routes(CurrencyBlast* b) {
    return b && b->IsActiveAndEnabled();
}

// Also false when there is no CurrencyController, so callers must not show the amount on a counter
// unless this returns true.
bool CurrencyBlast::Credit(GameContext& ctx, double amount, CurrencyType currency) {
    auto* cc = CurrencyController::Instance(ctx);
    return cc && cc->AddCurrencyInFlight(amount, currency);
}

// The event follows only an accepted credit, so a counter never rolls up by an amount the balance
// refused.
void CurrencyBlast::CreditNow(GameContext& ctx, double amount, CurrencyType currency) {
    if (Credit(ctx, amount, currency)) OnReceiveCurrency(ctx).Raise(amount, currency);
}

void CurrencyBlast::AddGold(GameContext& ctx, double gold) {
    // Checked before the route is chosen, so neither the direct credit nor the flight gets a NaN
    // or an infinity.
    if (!std::isfinite(gold)) return ctx.log.Warning("A gold reward that is not a number was dropped");
    CurrencyBlast* b = Instance(ctx);
    if (!Routes(b)) return CreditNow(ctx, gold, CurrencyType::Gold);
    b->Burst(b->defaultOrigin, b->goldTemplate.target, ctx.looksRandom.Range(3, 6), gold, EffectSpace::Screen,
             CurrencyType::Gold);
}

void CurrencyBlast::AddGold(GameContext& ctx, double gold, Vec2 from, bool underScreens) {
    if (!std::isfinite(gold)) return ctx.log.Warning("A gold reward that is not a number was dropped");
    CurrencyBlast* b = Instance(ctx);
    if (!Routes(b)) return CreditNow(ctx, gold, CurrencyType::Gold);
    b->Burst(from, b->goldTemplate.target, ctx.looksRandom.Range(4, 6), gold, EffectSpace::Screen,
             CurrencyType::Gold, underScreens);
}

void CurrencyBlast::AddGems(GameContext& ctx, double gems) {
    CurrencyBlast* b = Instance(ctx);
    // Without a blast the fallback point has no effect: the overload credits directly and ignores
    // where the gems came from.
    AddGems(ctx, gems, b ? b->defaultOrigin : Vec2{540, 960});
}

void CurrencyBlast::AddGems(GameContext& ctx, double gems, Vec2 from, bool underScreens) {
    if (!std::isfinite(gems)) return ctx.log.Warning("A gem reward that is not a number was dropped");
    CurrencyBlast* b = Instance(ctx);
    if (!Routes(b)) return CreditNow(ctx, gems, CurrencyType::Diamonds);
    ctx.PlaySound("GemSpawn", 0.75f);
    double most = ctx.looksRandom.Range(3, 6);  // pieces shown, not gems paid
    // Fractions do not get a piece of their own: 2.7 gems show 2 pieces, worth 1 and 1.7. Less
    // than one gem gives 0 pieces, and the flight then carries the amount unsplit. Negative
    // amounts are held at 0 pieces as well.
    int count = static_cast<int>(std::max(0.0, std::min(std::floor(gems), most)));
    b->Burst(from, b->gemTemplate.target, count, gems, EffectSpace::Screen, CurrencyType::Diamonds,
             underScreens);
}

void CurrencyBlast::QuickBurst(GameContext& ctx) {
    // This roll decides the gold paid and not just the look, so it comes from random rather than
    // looksRandom. It is made before the route is chosen, so both routes pay what was rolled.
    int n = ctx.random.Range(5, 8);
    CurrencyBlast* b = Instance(ctx);
    if (!Routes(b)) return CreditNow(ctx, n, CurrencyType::Gold);
    b->Burst(b->defaultOrigin, b->goldTemplate.target, n, n, EffectSpace::Screen, CurrencyType::Gold);
}

void CurrencyBlast::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(CurrencyBlast)), this);
    if (!parentTransform) parentTransform = &GetNode();
    if (!pathCurve) pathCurve = DefaultPathCurve;
}

void CurrencyBlast::OnDisable() {
    // Going away with the scene: nothing is owed and nothing is shown any more.
    if (GetNode().IsDestroyed()) return;
    // Switched off, the flights would stand still: the counters catch up now instead.
    LandAll();
}

void CurrencyBlast::OnDestroy() {
    // The pieces' nodes go with the scene; the amounts were credited when earned.
    flights_.clear();
    Ctx().ForgetInstance(this);
}

// Takes the piece that has been idle longest, dropping destroyed ones on the way, and builds a new
// one only when the pool is empty. Returns null at the cap or when no builder or parent is set, so
// callers must cope with fewer pieces than they asked for.
Node* CurrencyBlast::GetPiece(CurrencyType c) {
    auto& pool = PoolFor(c);
    while (!pool.empty()) {
        Node* n = pool.front();
        pool.pop_front();
        if (n->IsDestroyed()) continue;
        n->SetActive(true);
        return n;
    }
    int& created = c == CurrencyType::Diamonds ? createdGems_ : createdCoins_;
    Blast& t = TemplateFor(c);
    if (created >= maxPiecesPerPool || !t.piece || !parentTransform) return nullptr;
    Node* n = t.piece(Ctx(), parentTransform);
    if (n) ++created;
    return n;
}

void CurrencyBlast::ReturnPiece(CurrencyType c, Piece& p) {
    // The token comes first: once it has expired, p.node must not be touched, not even to ask
    // whether it is destroyed.
    if (p.alive.expired() || p.node->IsDestroyed()) return;
    p.node->SetActive(false);
    PoolFor(c).push_back(p.node);
}

void CurrencyBlast::Burst(Vec2 from, Node* to, int count, double toAdd, EffectSpace, CurrencyType currency,
                          bool underScreens) {
    if (!std::isfinite(toAdd)) return;
    // Nowhere to fly to: the counter shows it at once.
    if (!to) return CreditNow(Ctx(), toAdd, currency);
    // The canvas is the world: both spaces end at the target's canvas position.
    Vec2 e = to->WorldPosition();
    Flight f;
    f.currency = currency;
    f.target = to;
    f.targetAlive = to->AliveToken();
    std::vector<Node*> nodes;
    for (int j = 0; j < count; ++j) {
        Node* n = GetPiece(currency);
        if (!n) break;
        nodes.push_back(n);
    }
    // Shares are split over the pieces actually obtained, not over count. If 5 were wanted for 7
    // gold and 3 were free, they carry 3, 2 and 2, and the total still holds.
    const int n = static_cast<int>(nodes.size());
    // A pooled piece may last have flown in the other layer, so the parent is set anew for each
    // burst.
    Node* layer = overLayer && !underScreens ? overLayer : parentTransform;
    for (Node* piece : nodes)
        if (layer && piece->Parent() != layer) piece->SetParent(layer);
    std::vector<double> shares = SplitShares(toAdd, n);
    const Blast& t = TemplateFor(currency);
    const float w = ScreenInfo::kCanvasHeight;
    for (int j = 0; j < n; ++j) {
        Piece p;
        p.node = nodes[j];
        p.alive = nodes[j]->AliveToken();
        p.spin = Ctx().looksRandom.Range(t.tumbleRateBounds.x, t.tumbleRateBounds.y);
        // Pieces leave evenly around the circle, 4 of them at 0, 90, 180 and 270 degrees. Each
        // arrives with its handle turned a further 20 to 60 degrees, which bends the path.
        float angle = 360.0f / n * j;
        p.start = BezierHolder::FromAngle(from, angle, Ctx().looksRandom.Range(minDist, maxDist) * w);
        float endAngle = angle + Ctx().looksRandom.Range(20.0f, 60.0f);
        // Built from the target's position at launch: an icon that moves during the flight does
        // not pull the path along.
        p.end = BezierHolder::FromAngle(e, endAngle, Ctx().looksRandom.Range(minDist, maxDist) * w);
        p.share = shares[j];
        // With the default stagger the third piece has a lag of 0.08 and lands after 1.08 flight
        // lengths, about 2.16 s at speed 0.5.
        p.lag = landingStagger * j;
        p.node->SetWorldPosition(from);
        p.node->rotation = 0;
        p.node->scale = {PieceScale(0), PieceScale(0)};
        p.node->SetAsLastSibling();
        f.pieces.push_back(p);
    }
    if (n == 0) f.unsplit = toAdd;
    // In the air before the balance hears of it, so every counter drawn from now on holds it back.
    const size_t index = flights_.size();
    flights_.push_back(std::move(f));
    // A zero amount flies for show and never reaches the balance.
    if (toAdd != 0 && !Credit(Ctx(), toAdd, currency)) {
        // The balance could not take it: the pieces fly, but show nothing on the counter.
        Flight& refused = flights_[index];
        for (auto& p : refused.pieces) p.share = 0;
        refused.unsplit = 0;
    }
}

// Only the look depends on the node: if it is gone nothing is drawn, but Update still lands its
// share. Spin uses plain seconds, so the flight speed does not change it.
void CurrencyBlast::Place(Piece& p, float t, float dt) {
    if (p.alive.expired()) return;
    float q = Clamp01(t / (1 + p.lag));  // all leave together, later ones take a little longer
    float at = pathCurve ? pathCurve(q) : q;
    p.node->SetWorldPosition(BezierCurve::InterpolatePos(p.start, p.end, at));
    p.node->rotation += dt * p.spin;
    float s = PieceScale(q);
    p.node->scale = {s, s};
}

void CurrencyBlast::Update(float dt) {
    std::vector<Landing> landings;
    const float step = std::max(speed, kSlowestSpeed);
    for (auto& f : flights_) {
        for (auto& p : f.pieces)
            if (!p.landed) Place(p, f.t, dt);
        // Time advances after placing, so a new flight is first drawn at its origin. The landing
        // test below uses the new time.
        f.t += dt * step;
        for (auto& p : f.pieces)
            if (!p.landed && f.t > 1 + p.lag) {
                // Marked before the event goes out, so AmountInFlight no longer holds this share
                // back when listeners hear of it.
                p.landed = true;
                ReturnPiece(f.currency, p);
                if (p.share != 0)
                    landings.push_back({f.currency, p.share, f.targetAlive.expired() ? nullptr : f.target});
            }
        // A flight without pieces waits one full flight length and then lands its amount in one
        // go. It passes no target, so no icon bounces.
        if (f.pieces.empty() && !f.unsplitLanded && f.t > 1) {
            f.unsplitLanded = true;
            if (f.unsplit != 0) landings.push_back({f.currency, f.unsplit, nullptr});
        }
    }
    flights_.erase(std::remove_if(flights_.begin(), flights_.end(),
                                  [](const Flight& f) {
                                      if (f.pieces.empty()) return f.unsplitLanded;
                                      for (auto& p : f.pieces)
                                          if (!p.landed) return false;
                                      return true;
                                  }),
                   flights_.end());
    // Raised after the walk: a listener may start new flights.
    for (auto& l : landings) Landed(l);
}

// The counter hears of the amount even when the target is null; only the bounce and sparkle need a
// living icon.
void CurrencyBlast::Landed(const Landing& l) {
    OnReceiveCurrency(Ctx()).Raise(l.amount, l.currency);
    if (!l.target) return;
    uint64_t& pop = l.currency == CurrencyType::Diamonds ? gemPop_ : goldPop_;
    TweenSystem& tw = Ctx().Tweens();
    // Settle the last bounce first, so quick landings never leave the icon grown.
    if (pop && tw.IsRunning(pop)) tw.Kill(pop, true);
    pop = tw.PunchScale(l.target, 0.22f, 0.16f);
    if (ParticleBurst* sparkle = l.currency == CurrencyType::Diamonds ? gemLandBurst : goldLandBurst) {
        sparkle->GetNode().SetWorldPosition(l.target->WorldPosition());
        sparkle->Play();
    }
}

// The flights are moved out first, so listeners see nothing in flight and any burst they start is
// left alone. Remaining shares are summed into one event per currency: coins of 3, 2 and 2 still
// in the air raise a single 7. There is no bounce or sparkle.
void CurrencyBlast::LandAll() {
    std::vector<Flight> flights = std::move(flights_);
    flights_.clear();
    double shown[3] = {0, 0, 0};
    for (auto& f : flights) {
        // Keeps the index inside the three sums, whatever value the currency holds.
        int c = std::clamp(static_cast<int>(f.currency), 0, 2);
        for (auto& p : f.pieces) {
            if (p.landed) continue;
            p.landed = true;
            ReturnPiece(f.currency, p);
            shown[c] += p.share;
        }
        if (f.pieces.empty() && !f.unsplitLanded) {
            f.unsplitLanded = true;
            shown[c] += f.unsplit;
        }
    }
    for (int c = 0; c < 3; ++c)
        if (shown[c] != 0) OnReceiveCurrency(Ctx()).Raise(shown[c], static_cast<CurrencyType>(c));
}

// The part of the balance the counters have not shown yet. Landed shares and refused flights add
// nothing, and unsplit counts only for a flight without pieces.
double CurrencyBlast::AmountInFlight(CurrencyType currency) const {
    double sum = 0;
    for (auto& f : flights_) {
        if (f.currency != currency) continue;
        for (auto& p : f.pieces)
            if (!p.landed) sum += p.share;
        if (f.pieces.empty() && !f.unsplitLanded) sum += f.unsplit;
    }
    return sum;
}

int CurrencyBlast::PiecesInFlight(CurrencyType currency) const {
    int n = 0;
    for (auto& f : flights_)
        if (f.currency == currency)
            for (auto& p : f.pieces) n += !p.landed;
    return n;
}

int CurrencyBlast::CreatedPieces(CurrencyType currency) const {
    return currency == CurrencyType::Diamonds ? createdGems_ : createdCoins_;
}

// Counts pool entries as they stand; destroyed nodes stay in the count until GetPiece drops them.
int CurrencyBlast::IdlePieces(CurrencyType currency) const {
    return static_cast<int>((currency == CurrencyType::Diamonds ? gemPool : coinPool).size());
}

// The new node serves as parent for fight coins and both sparkles, while overLayer takes the other
// rewards. layer must not be null, but a null target is allowed: Burst then credits and shows the
// amount at once.
CurrencyBlast* BuildCurrencyBlast(GameContext&, Node* layer, Node* goldTarget, Node* gemTarget,
                                  Node* overLayer) {
    Node* n = layer->AddChild("CurrencyBlast");
    n->SetActive(false);  // wired before it wakes
    auto* b = n->AddComponent<CurrencyBlast>();
    b->parentTransform = n;
    b->overLayer = overLayer;
    b->defaultOrigin = {ScreenInfo::kCanvasWidth / 2, ScreenInfo::kCanvasHeight / 2};
    b->goldTemplate.target = goldTarget;
    // Bounds on both sides of zero let pieces tumble either way.
    b->goldTemplate.tumbleRateBounds = {-260, 260};
    b->goldTemplate.piece = [](GameContext&, Node* parent) { return MakePiece(parent, "Coin", "coin", 78); };
    b->gemTemplate.target = gemTarget;
    b->gemTemplate.tumbleRateBounds = {-170, 170};
    b->gemTemplate.piece = [](GameContext&, Node* parent) { return MakePiece(parent, "Gem", "gem", 74); };
    b->goldLandBurst = LandBurst(n, "GoldSparkle", {Color::RGB(0xfff1a8), colors::Gold, colors::White});
    b->gemLandBurst = LandBurst(n, "GemSparkle", {Color::RGB(0xc9f3ff), colors::Gem, colors::White});
    n->SetActive(true);
    return b;
}

}  // namespace lk
