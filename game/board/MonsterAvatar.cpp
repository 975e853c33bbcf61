#include "game/board/MonsterAvatar.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "game/board/MonsterLook.h"

namespace lk {

MonsterAvatar* MonsterAvatar::Create(GameContext& ctx, Node* parent, const std::shared_ptr<const SkeletonData>& rig,
                                     float scale) {
    Node* n = ctx.GetScene().CreateNode("Monster", parent);
    n->scale = {scale, scale};
    auto* fig = n->AddComponent<Figure>();
    fig->SetData(rig);
    fig->Play(monster_anim::kIdle, true);
    auto* av = n->AddComponent<MonsterAvatar>();
    av->figure = fig;
    av->Listen();
    return av;
}

void MonsterAvatar::Listen() {
    if (subscribed_ || !figure) return;
    subscribed_ = true;
    subs.Add(figure->OnEvent, [this](const std::string& e) {
        if (e == monster_anim::kDamagingEvent && pendingHit_ && !hitLanded_) {
            hitLanded_ = true;
            auto hit = pendingHit_;
            hit();
        }
    });
    subs.Add(figure->OnComplete, [this](const std::string& anim) {
        if (anim == monster_anim::kAttack) {
            if (pendingHit_ && !hitLanded_) {
                hitLanded_ = true;
                pendingHit_();
            }
            pendingHit_ = nullptr;
            if (!dead) figure->Play(monster_anim::kIdle, true);
        } else if (anim == monster_anim::kHit || anim == monster_anim::kSpawn) {
            if (!dead) figure->Play(monster_anim::kIdle, true);
        }
    });
}

void MonsterAvatar::ScaleIn(float seconds) {
    Node& n = GetNode();
    Vec2 target = n.scale;
    n.scale = {0, 0};
    Ctx().Tweens().ScaleTo(&n, target, seconds, Ease::OutBack);
}

void MonsterAvatar::PlayAttack(std::function<void()> onHit) {
    if (!figure || dead) return;
    pendingHit_ = std::move(onHit);
    hitLanded_ = false;
    figure->Play(monster_anim::kAttack, false);
}

void MonsterAvatar::ShowHit(float remainingFraction) {
    healthFraction = remainingFraction;
    if (!figure || dead) return;
    figure->Flash(Color::RGB(0xff3030), 0.18f);
    figure->Play(monster_anim::kHit, false);
}

void MonsterAvatar::PlayDeath() {
    healthFraction = 0;
    dead = true;
    if (figure) figure->Play(monster_anim::kDeath, false);
}

void MonsterAvatar::Revive() {
    dead = false;
    healthFraction = 1;
    if (figure) figure->Play(monster_anim::kIdle, true);
}

void MonsterAvatar::Healed(float fraction) {
    healthFraction = fraction;
    if (figure) figure->Flash(Color::RGB(0x7dff8a), 0.2f);
}

void MonsterAvatar::SetColor(Color c) {
    if (figure) figure->SetTint(c);
}

}  // namespace lk
