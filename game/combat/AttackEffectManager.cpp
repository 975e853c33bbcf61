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
        auto& copies = hitDictionary[id];
        for (int i = 0; i < std::max(1, copiesPerHit); ++i)
            if (Node* n = make(Ctx(), burstRoot_)) copies.push_back(n);
    }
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
    e->onFinished = [this](AttackEffect* done) { Release(done); };
    pools_[id].push_back(e);
    return e;
}

void AttackEffectManager::Release(AttackEffect* e) {
    e->GetNode().SetActive(false);
}

int AttackEffectManager::PooledEffects(const std::string& id) const {
    auto it = pools_.find(id);
    return it == pools_.end() ? 0 : static_cast<int>(it->second.size());
}

std::string AttackEffectManager::GetRandomEffect() {
    if (possibleValues.empty()) return {};
    return possibleValues[Ctx().random.Range(0, static_cast<int>(possibleValues.size()))];
}

AttackEffect* AttackEffectManager::GetEffect(const std::string& id) {
    if (!attackDictionary.count(id)) return nullptr;
    AttackEffect* free = nullptr;
    for (AttackEffect* e : pools_[id])
        if (!e->Busy() && !e->GetNode().IsDestroyed()) {
            free = e;
            break;
        }
    if (!free) free = Make(id);
    if (free) free->GetNode().SetActive(true);
    return free;
}

AttackEffect* AttackEffectManager::Attack(const std::string& id, Vec2 from, double damage) {
    auto* gm = GameManager::Instance(Ctx());
    AttackSlot* slot = nullptr;
    if (!gm || !gm->GetHittableSlot(slot) || !slot) return nullptr;
    AttackEffect* e = GetEffect(id);
    if (!e) return nullptr;
    e->Attack(from, slot, damage);
    return e;
}

void AttackEffectManager::Hit(const std::string& hitID, Vec2 pos) {
    auto it = hitDictionary.find(hitID);
    if (it == hitDictionary.end() || it->second.empty()) return;
    size_t& next = nextCopy_[hitID];
    Node* burst = it->second[next % it->second.size()];
    ++next;
    std::vector<ParticleBurst*> parts;
    burst->GetComponentsInChildren<ParticleBurst>(parts);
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

// A bright blob that swells out of nothing and fades: the moment of impact.
void Flash(Node* parent, float size, Color c) {
    Layer(parent, "Flash", ParticleShape::Circle, 1, 0.22f, 0, 0, size, size, 0, {c});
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

AttackEffectLook FireLook() {
    AttackEffectLook l;
    l.glows = {{70, 1.6f, Color::RGB(0xff3d12, 0.34f)},
               {46, 1.45f, Color::RGB(0xff7a1f, 0.6f)},
               {28, 1.3f, Color::RGB(0xffc24a, 0.9f)}};
    l.core = Color::RGB(0xfff0b8);
    l.coreRadius = 14;
    l.flicker = 0.16f;
    l.trailHead = Color::RGB(0xffb13b, 0.95f);
    l.trailTail = Color::RGB(0xc8200a, 0.0f);
    l.trailWidth = 58;
    l.trailLife = 0.28f;
    l.moteRate = 80;
    l.moteLife = 0.5f;
    l.moteSizeMin = 5;
    l.moteSizeMax = 11;
    l.moteGravity = -380;  // embers rise
    l.moteDrift = 70;
    l.moteShape = ParticleShape::Circle;
    l.moteColors = {Color::RGB(0xffd166), Color::RGB(0xff8a2a), Color::RGB(0xff4a1c)};
    return l;
}

AttackEffectLook FrostLook() {
    AttackEffectLook l;
    l.glows = {{62, 1.35f, Color::RGB(0x2f8cff, 0.32f)},
               {40, 1.25f, Color::RGB(0x7fd6ff, 0.6f)},
               {24, 1.15f, Color::RGB(0xd8f7ff, 0.9f)}};
    l.core = Color::RGB(0xbfefff);
    l.coreRadius = 9;
    l.flicker = 0.05f;
    l.crystalPoints = 6;
    l.crystalRadius = 27;
    l.crystalColor = Color::RGB(0x9fe6ff);
    l.crystalSpin = 420;
    l.trailHead = Color::RGB(0xc8f4ff, 0.9f);
    l.trailTail = Color::RGB(0x2f8cff, 0.0f);
    l.trailWidth = 44;
    l.trailLife = 0.32f;
    l.moteRate = 50;
    l.moteLife = 0.7f;
    l.moteSizeMin = 7;
    l.moteSizeMax = 13;
    l.moteGravity = 160;  // snow drifts down
    l.moteDrift = 45;
    l.moteShape = ParticleShape::Star;
    l.moteColors = {colors::White, Color::RGB(0xbff0ff), Color::RGB(0x7fd6ff)};
    return l;
}

AttackEffectLook ArcaneLook() {
    AttackEffectLook l;
    l.glows = {{68, 1.25f, Color::RGB(0x7a22ff, 0.34f)},
               {44, 1.2f, Color::RGB(0xc054ff, 0.6f)},
               {26, 1.1f, Color::RGB(0xff8af0, 0.9f)}};
    l.core = Color::RGB(0xffd6fb);
    l.coreRadius = 11;
    l.flicker = 0.1f;
    l.orbiters = 3;
    l.orbitRadius = 34;
    l.orbitSpeed = 620;
    l.orbiterColor = Color::RGB(0xffb0ff);
    l.trailHead = Color::RGB(0xe78cff, 0.9f);
    l.trailTail = Color::RGB(0x5a14d8, 0.0f);
    l.trailWidth = 46;
    l.trailLife = 0.34f;
    l.trailWobble = 14;
    l.moteRate = 55;
    l.moteLife = 0.55f;
    l.moteSizeMin = 7;
    l.moteSizeMax = 14;
    l.moteGravity = 0;
    l.moteDrift = 60;
    l.moteShape = ParticleShape::Star;
    l.moteColors = {colors::White, Color::RGB(0xff8af0), Color::RGB(0xb48cff)};
    return l;
}

}  // namespace

void AddDefaultAttackEffects(AttackEffectManager& m) {
    struct Spell {
        const char* id;
        AttackEffectLook (*look)();
        float speed, arc;
        const char* fireSfx;
        const char* hitSfx;
    };
    // Fire is quick and low, frost floats high and slow, arcane sits between.
    static const Spell kSpells[] = {
        {"fire", FireLook, 1250, 0.22f, "Whoosh", "Fire"},
        {"frost", FrostLook, 1000, 0.34f, "Cast", "Frost"},
        {"arcane", ArcaneLook, 1120, 0.28f, "Cast", "Arcane"},
    };
    for (const Spell& s : kSpells) {
        std::string id = s.id;
        m.attackEffects.emplace_back(id, [s, id](GameContext& ctx, Node* parent) {
            return MakeEffect(ctx, parent, id, s.look(), s.speed, s.arc, id + "Hit", id + "Puff", s.fireSfx,
                              s.hitSfx);
        });
    }

    m.hitEffects.emplace_back("fireHit", [](GameContext&, Node* parent) {
        Node* n = parent->AddChild("FireHit");
        Flash(n, 86, Color::RGB(0xfff1b0, 0.95f));
        Layer(n, "Flames", ParticleShape::Circle, 20, 0.55f, 160, 460, 14, 28, -520,
              {Color::RGB(0xffd166), Color::RGB(0xff8a2a), Color::RGB(0xff4a1c)});
        Layer(n, "Sparks", ParticleShape::Spark, 16, 0.45f, 420, 950, 10, 18, 900,
              {Color::RGB(0xfff1a8), Color::RGB(0xffb340)});
        return n;
    });
    m.hitEffects.emplace_back("frostHit", [](GameContext&, Node* parent) {
        Node* n = parent->AddChild("FrostHit");
        Flash(n, 78, Color::RGB(0xe8fbff, 0.95f));
        Layer(n, "Shards", ParticleShape::Spark, 18, 0.5f, 380, 820, 12, 22, 320,
              {colors::White, Color::RGB(0xbff0ff), Color::RGB(0x7fd6ff)});
        Layer(n, "Flakes", ParticleShape::Star, 12, 0.8f, 120, 320, 10, 18, 220,
              {colors::White, Color::RGB(0xa8e8ff)});
        return n;
    });
    m.hitEffects.emplace_back("arcaneHit", [](GameContext&, Node* parent) {
        Node* n = parent->AddChild("ArcaneHit");
        Flash(n, 84, Color::RGB(0xffd0ff, 0.95f));
        Layer(n, "Ring", ParticleShape::Spark, 26, 0.34f, 620, 700, 8, 12, 0,
              {Color::RGB(0xe0b0ff), colors::White});
        Layer(n, "Stars", ParticleShape::Star, 18, 0.65f, 220, 560, 10, 22, 0,
              {Color::RGB(0xff8af0), Color::RGB(0xc65bff), colors::White});
        return n;
    });
    m.hitEffects.emplace_back("firePuff", [](GameContext&, Node* parent) {
        Node* n = parent->AddChild("FirePuff");
        Flash(n, 40, Color::RGB(0xffc24a, 0.8f));
        Layer(n, "Smoke", ParticleShape::Circle, 10, 0.35f, 80, 220, 9, 16, -260,
              {Color::RGB(0xff8a2a), Color::RGB(0xffd166)});
        return n;
    });
    m.hitEffects.emplace_back("frostPuff", [](GameContext&, Node* parent) {
        Node* n = parent->AddChild("FrostPuff");
        Flash(n, 36, Color::RGB(0xd8f7ff, 0.8f));
        Layer(n, "Flakes", ParticleShape::Star, 8, 0.45f, 90, 220, 7, 12, 140,
              {colors::White, Color::RGB(0x9fe6ff)});
        return n;
    });
    m.hitEffects.emplace_back("arcanePuff", [](GameContext&, Node* parent) {
        Node* n = parent->AddChild("ArcanePuff");
        Flash(n, 40, Color::RGB(0xff8af0, 0.8f));
        Layer(n, "Sparkles", ParticleShape::Star, 9, 0.4f, 100, 260, 7, 13, 0,
              {colors::White, Color::RGB(0xc65bff)});
        return n;
    });
}

AttackEffectManager* BuildAttackEffects(GameContext&, Node* effectsLayer) {
    Node* n = effectsLayer->AddChild("AttackEffectManager");
    n->SetActive(false);  // filled before it wakes
    auto* m = n->AddComponent<AttackEffectManager>();
    AddDefaultAttackEffects(*m);
    n->SetActive(true);
    return m;
}

}  // namespace lk
