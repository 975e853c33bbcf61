/*
 * Launches spells at the monster and reports each one to the host twice, on leaving and on
 * landing. Waking indexes the authored looks and builds the hit bursts, while flying effects are
 * made on demand and pooled by id. An attack takes an idle effect, scatters its aim, bends its
 * path through one control point and leaves a callback that plays the burst and delivers the hit.
 * The looks must be in place before the manager wakes and stay put afterwards, because the
 * dictionary points into them.
 */
#include "game/infection/InfectedAttackManager.h"

#include "engine/anim/Particles.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "game/combat/AttackEffect.h"
#include "game/infection/InfectedGameManager.h"

#include <algorithm>
#include <typeindex>

namespace lk {

InfectedAttackManager* InfectedAttackManager::Instance(GameContext& ctx) {
    return ctx.Instance<InfectedAttackManager>();
}

void InfectedAttackManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(InfectedAttackManager)), this);
    effectRoot_ = GetNode().AddChild("Attacks");
    burstRoot_ = GetNode().AddChild("HitBursts");
    attackDictionary.clear();
    possibleValues.clear();
    for (const SpellLook& s : attackKinds.spells) {
        // The first look with an id wins. Skipping repeats also keeps each id once in
        // possibleValues, so a duplicate does not raise its odds in GetRandomEffect.
        if (attackDictionary.count(s.id)) continue;
        attackDictionary[s.id] = &s;
        possibleValues.push_back(s.id);
    }
    for (const BurstLook& b : attackKinds.bursts) {
        if (bursts_.count(b.id)) continue;
        auto& copies = bursts_[b.id];
        // A few copies, so hits close together do not cut each other short.
        for (int c = 0; c < 3; ++c) {
            Node* n = burstRoot_->AddChild(b.node);
            for (const BurstLayer& l : b.layers) {
                auto* p = n->AddChild(l.name)->AddComponent<ParticleBurst>();
                p->shape = l.shape;
                p->burstCount = l.count;
                p->lifetime = l.life;
                p->speedMin = l.speedMin;
                p->speedMax = l.speedMax;
                p->sizeMin = l.sizeMin;
                p->sizeMax = l.sizeMax;
                p->gravity = l.gravity;
                p->colors = l.colors;
                p->unscaled = false;
            }
            copies.push_back(n);
        }
    }
}

void InfectedAttackManager::OnDestroy() {
    Ctx().ForgetInstance(this);
}

// With no kinds loaded the result is an empty id, which Attack then refuses because the dictionary
// is empty too.
std::string InfectedAttackManager::GetRandomEffect() {
    if (possibleValues.empty()) return {};
    return possibleValues[Ctx().looksRandom.Range(0, static_cast<int>(possibleValues.size()))];
}

// The push grows with the square of the range. From (576, 768) to (0, 0), dx is 3 units and the
// distance 5, so the midpoint x of 288 moves by 3 x 5 / 2 x 192 = 1440 to 1728, while y stays 384.
Vec2 InfectedAttackManager::HandleFor(Vec2 start, Vec2 aim) {
    Vec2 mid = Vec2::Lerp(start, aim, 0.5f);
    const float dx = (start.x - aim.x) / kPointsPerUnit;
    const float distance = Vec2::Distance(start, aim) / kPointsPerUnit;
    mid.x += dx * distance / 2 * kPointsPerUnit;
    return mid;
}

AttackEffect* InfectedAttackManager::GetEffect(const std::string& id) {
    auto it = attackDictionary.find(id);
    if (it == attackDictionary.end()) return nullptr;
    // An idle effect needs no new setup, since a pool holds a single id. When all are busy another
    // is added, so the pool grows to the largest number in use at once.
    for (AttackEffect* e : pools_[id])
        if (!e->Busy() && !e->GetNode().IsDestroyed()) {
            e->GetNode().SetActive(true);
            return e;
        }
    const SpellLook& s = *it->second;
    Node* n = effectRoot_->AddChild(id);
    n->size = {80, 80};
    auto* e = n->AddComponent<AttackEffect>();
    e->look = s.look;
    e->speed = s.speed;
    e->arc = s.arc;
    e->hitEffectID.clear();  // the burst is ours, played on landing
    e->fireSFX = s.fireSound;
    e->hitSFX = s.hitSound;
    // Hiding the node instead of destroying it is what lets the pool hand it out again.
    e->onFinished = [](AttackEffect* done) { done->GetNode().SetActive(false); };
    pools_[id].push_back(e);
    return e;
}

void InfectedAttackManager::PlayBurst(const std::string& id, Vec2 pos) {
    auto it = bursts_.find(id + "Hit");
    if (it == bursts_.end() || it->second.empty()) return;
    // The counter starts at 0 and walks the copies in turn: 0, 1, 2, 0. A fourth quick hit
    // therefore cuts off the first burst.
    size_t& next = nextBurst_[it->first];
    Node* burst = it->second[next++ % it->second.size()];
    std::vector<ParticleBurst*> parts;
    burst->GetComponentsInChildren<ParticleBurst>(parts);
    for (auto* p : parts) p->Stop();
    burst->SetWorldPosition(pos);
    for (auto* p : parts) p->Play();
}

bool InfectedAttackManager::Attack(const std::string& id, Vec2 from) {
    if (!attackDictionary.count(id)) {
        Ctx().log.Error("No infection attack kind \"" + id + "\": the piece's attack was not launched");
        return false;
    }
    AttackEffect* e = GetEffect(id);
    if (!e) return false;
    Vec2 aim = target ? target->WorldPosition() : GetNode().WorldPosition();
    // At the default 0.5 this is 96 points either way on each axis.
    const float jitter = hitOffsetMax * kPointsPerUnit;
    aim.x += Ctx().random.Range(-jitter, jitter);
    aim.y += Ctx().random.Range(-jitter, jitter);
    lastAim_ = aim;
    // Counted only once an effect is in hand, so a refused launch never leaves the host waiting
    // for a hit. It also comes before the flight starts, so the count precedes its Hit.
    if (host) host->RegisterIncomingAttack();
    Vec2 handle = HandleFor(from, aim);
    handle.x = std::clamp(handle.x, handleMinX, handleMaxX);
    // The id is captured by copy because the caller's string may be gone by the time the spell
    // lands.
    e->CustomAttack(from, aim, handle, [this, id, e] {
        PlayBurst(id, e->GetNode().WorldPosition());
        if (host) host->Hit();
    });
    return true;
}

int InfectedAttackManager::InFlight() const {
    int n = 0;
    for (auto& [id, pool] : pools_)
        for (AttackEffect* e : pool) n += e->Flying();
    return n;
}

}  // namespace lk
