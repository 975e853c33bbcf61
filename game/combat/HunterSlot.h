#pragma once
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "game/combat/HunterProfile.h"

#include <vector>

namespace lk {

class Healthbar;
class HunterAvatar;
class Text;

// One hunter position: the hunter standing there, its health, hit and bounty, its own
// attacks on the monsters, and the popup over its head.
class HunterSlot : public Component {
  public:
    Healthbar* healthbar = nullptr;
    HunterCombatProfile currentProfile;
    HunterAvatar* hunterAvatar = nullptr;
    double maxHealth = 0, currentHealth = 0;
    double damagePerHit = 10;
    double bounty = 10;
    bool isLastInZone = false;
    int currentIndex = 0;
    float attackCooldown = 3;
    Text* popoff = nullptr;
    std::vector<Jobs> possibleJobs = DefaultPossibleJobs();

    bool IsAlive() const;
    bool CanBeHit() const;
    bool IsActive() const;

    void Setup(int level, double health);
    void SetupInactive();
    void Respawn();
    void Damage(double damage, bool crit);
    void OnHit();
    HunterProfile GetProfile();
    std::string TypeName() const override { return "HunterSlot"; }

  protected:
    void Update(float dt) override;

  private:
    Routine ShowBounty(double gold);
    void ShowPopup(const std::string& text);
    float popupLeft_ = 0;
};

}  // namespace lk
