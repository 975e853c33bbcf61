#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/board/Monster.h"
#include "presentation/UIScreen.h"

#include <optional>

namespace lk {

class Text;
class ParticleBurst;
class Animator;
class MonsterAvatar;
class GameContext;

struct NewMonsterShared {
    Event<int> OnNewMonsterScreenClose;
};

// The celebration of a newly reached level. Unlocks that happen while another screen is up
// wait in a one-entry backlog: only the newest is shown, as soon as the board is clear.
class NewMonsterScreen : public Component {
  public:
    static Event<int>& OnNewMonsterScreenClose(GameContext& ctx);

    Node* screenRoot = nullptr;
    ParticleBurst* burst = nullptr;
    Animator* animator = nullptr;
    Node* holder = nullptr;
    MonsterAvatar* currentAvatar = nullptr;
    Text* monsterName = nullptr;
    Text* monsterDescription = nullptr;
    Text* numberText = nullptr;
    std::optional<MonsterData> backlog;
    UIIndexID indexID;
    int currentIndex = 0;

    void NewMonster(int index, const Monster& monster);
    void CheckBacklog();
    void OpenScreen(int index, const Monster& monster);
    void CloseScreen();
    bool IsShowing() const;
    std::string TypeName() const override { return "NewMonsterScreen"; }

  protected:
    void OnEnable() override;

  private:
    Routine AttackOnce();
};

// Builds the celebration card under the screens layer.
NewMonsterScreen* BuildNewMonsterScreen(GameContext& ctx, Node* screens);

}  // namespace lk
