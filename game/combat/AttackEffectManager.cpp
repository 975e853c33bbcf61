/*
 * Turns two lists of templates into lookup tables and ready-made nodes when it wakes, then hands
 * those out during the fight. A throw asks GameManager for a slot, takes an idle effect of the
 * wanted kind or builds one more, and starts it; the effect's onFinished callback later switches
 * its node off. Hit bursts work differently: each id has a fixed set of copies used in rotation.
 * The lists must be full before Awake runs, because nothing reads them afterwards.
 */
#include "game/combat/AttackEffectManager.h"

#include "engine/anim/Particles.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "game/board/GameManager.h"
#include "game/combat/AttackEffect.h"

#include <typeindex>

namespace lk {

AttackEffectManager* AttackEffectManager::Instance(GameContext& ctx) {
    return ctx.Instance<AttackEffectManager>();
}

void AttackEffectManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(AttackEffectManager)), this);
    effectRoot_ = GetNode().AddChild("Effects");
    burstRoot_ = GetNode().AddChild("HitBursts");  // after the effects: bursts cover the spell
    for (auto& [id, make] : attackEffects) {
        if (!make || attackDictionary.count(id)) {
            Ctx().log.Warning("Attack effect '" + id +
                              "' is listed twice or has no template; the first one is kept");
            continue;
        }
        attackDictionary[id] = make;
        possibleValues.push_back(id);
    }
    for (auto& [id, make] : hitEffects) {
        if (!make || hitDictionary.count(id)) {
            Ctx().log.Warning("Hit effect '" + id +
                              "' is listed twice or has no template; the first one is kept");
            continue;
        }
        // At least one copy is built even if copiesPerHit is 0 or negative. A template that
        // returns null adds nothing, so the list can stay empty, which Hit checks for.
        auto& copies = hitDictionary[id];
        for (int i = 0; i < std::max(1, copiesPerHit); ++i)
            if (Node* n = make(Ctx(), burstRoot_)) copies.push_back(n);
    }
    // Fills the pools ahead of the fight: two ids with effectsPerKind 4 give eight effects, all
    // switched off until GetEffect wakes them.
    for (auto& id : possibleValues)
        for (int i = 0; i < effectsPerKind; ++i)
            if (AttackEffect* e = Make(id)) e->GetNode().SetActive(false);
}

void AttackEffectManager::OnDestroy() {
    Ctx().ForgetInstance(this);
}

AttackEffect* AttackEffectManager::Make(const std::string& id) {
    auto it = attackDictionary.find(id);
    if (it == attackDictionary.end()) return nullptr;
    AttackEffect* e = it->second(Ctx(), effectRoot_);
    if (!e) return nullptr;
    // Without this callback an effect would destroy itself at the end of its flight, and the pool
    // would lose it.
    e->onFinished = [this](AttackEffect* done) { Release(done); };
    // The pool lists its effects whether busy or idle, and nothing takes them out again, so
    // PooledEffects counts both.
    pools_[id].push_back(e);
    return e;
}

// Only the node is switched off. The effect never left its pool, and GetEffect judges by Busy()
// whether it can be thrown again.
void AttackEffectManager::Release(AttackEffect* e) {
    e->GetNode().SetActive(false);
}

int AttackEffectManager::PooledEffects(const std::string& id) const {
    auto it = pools_.find(id);
    return it == pools_.end() ? 0 : static_cast<int>(it->second.size());
}

std::string AttackEffectManager::GetRandomEffect() {
    if (possibleValues.empty()) return {};
    // The upper bound must be exclusive: with three ids the index has to be 0, 1 or 2.
    return possibleValues[Ctx().random.Range(0, static_cast<int>(possibleValues.size()))];
}

AttackEffect* AttackEffectManager::GetEffect(const std::string& id) {
    // Tested first because pools_[id] below would add an empty pool for an unknown id.
    if (!attackDictionary.count(id)) return nullptr;
    AttackEffect* free = nullptr;
    for (AttackEffect* e : pools_[id])
        if (!e->Busy() && !e->GetNode().IsDestroyed()) {
            free = e;
            break;
        }
    // With four effects all in flight, a fifth is built here and stays in the pool for later
    // throws.
    if (!free) free = Make(id);
    // The effect counts as idle until its flight starts, so a caller must throw it before asking
    // again, or the same one is handed out twice.
    if (free) free->GetNode().SetActive(true);
    return free;
}

AttackEffect* AttackEffectManager::Attack(const std::string& id, Vec2 from, double damage) {
    auto* gm = GameManager::Instance(Ctx());
    AttackSlot* slot = nullptr;
    // The slot is chosen before an effect is taken; the other way round, a throw with no monster
    // to hit would leave an effect awake and unused.
    if (!gm || !gm->GetHittableSlot(slot) || !slot) return nullptr;
    AttackEffect* e = GetEffect(id);
    if (!e) return nullptr;
    e->Attack(from, slot, damage);
    return e;
}

void AttackEffectManager::Hit(const std::string& hitID, Vec2 pos) {
    auto it = hitDictionary.find(hitID);
    if (it == hitDictionary.end() || it->second.empty()) return;
    // The counter starts at 0 for a new id and only grows; the modulo picks the copy. With three
    // copies, hits use 0, 1, 2, then 0 again, so a fourth quick hit restarts the oldest burst.
    size_t& next = nextCopy_[hitID];
    Node* burst = it->second[next % it->second.size()];
    ++next;
    std::vector<ParticleBurst*> parts;
    burst->GetComponentsInChildren<ParticleBurst>(parts);
    // All layers stop before the node moves, and play again only once it is in place.
    for (auto* p : parts) p->Stop();
    burst->SetWorldPosition(pos);
    for (auto* p : parts) p->Play();
}

namespace {

ParticleBurst* Layer(Node* parent, const std::string& name, ParticleShape shape, int count, float life,
                     float speedMin, float speedMax, float sizeMin, float sizeMax, float gravity,
                     std::vector<Color> cols) {
    auto* p = parent->AddChild(name)->AddComponent<ParticleBurst>();
    p->shape = shape;
    p->burstCount = count;
    p->lifetime = life;
    p->speedMin = speedMin;
    p->speedMax = speedMax;
    p->sizeMin = sizeMin;
    p->sizeMax = sizeMax;
    p->gravity = gravity;
    p->colors = std::move(cols);
    p->unscaled = false;  // bursts keep pace with the fight
    return p;
}

AttackEffect* MakeEffect(GameContext&, Node* parent, const std::string& name, const AttackEffectLook& look,
                         float speed, float arc, const std::string& hit, const std::string& puff,
                         const std::string& fireSfx, const std::string& hitSfx) {
    Node* n = parent->AddChild(name);
    n->size = {80, 80};
    auto* e = n->AddComponent<AttackEffect>();
    e->look = look;
    e->speed = speed;
    e->arc = arc;
    e->hitEffectID = hit;
    e->launchEffectID = puff;
    e->fireSFX = fireSfx;
    e->hitSFX = hitSfx;
    return e;
}

}  // namespace

void AddAttackEffects(AttackEffectManager& m, const EffectLooks& looks) {
    for (const SpellLook& s : looks.spells) {
        const std::string id = s.id;
        // The look is captured by value because the template outlives this call: it runs in Awake
        // and again whenever a pool runs dry.
        m.attackEffects.emplace_back(id, [s, id](GameContext& ctx, Node* parent) {
            return MakeEffect(ctx, parent, id, s.look, s.speed, s.arc, id + "Hit", id + "Puff", s.fireSound,
                              s.hitSound);
        });
    }
    for (const BurstLook& b : looks.bursts)
        m.hitEffects.emplace_back(b.id, [b](GameContext&, Node* parent) {
            // One parent node per burst, with each layer on a child of its own, lets Hit move the
            // whole burst at once and find its layers by searching the children.
            Node* n = parent->AddChild(b.node);
            for (const BurstLayer& l : b.layers)
                Layer(n, l.name, l.shape, l.count, l.life, l.speedMin, l.speedMax, l.sizeMin, l.sizeMax,
                      l.gravity, l.colors);
            return n;
        });
}

AttackEffectManager* BuildAttackEffects(GameContext& ctx, Node* effectsLayer) {
    Node* n = effectsLayer->AddChild("AttackEffectManager");
    n->SetActive(false);  // filled before it wakes
    auto* m = n->AddComponent<AttackEffectManager>();
    AddAttackEffects(*m, ctx.Statics<LookBook>().effects);
    n->SetActive(true);
    return m;
}

}  // namespace lk
