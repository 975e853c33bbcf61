#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/KeyboardNavigator.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lk {

class KeyGrab;
class MatchManager;
class MatchPiece;

// The match board from the keyboard. It is one stop of the keyboard's focus with a cursor over
// its cells: the arrows move the cursor, Enter chooses the piece under it as a finger pressing
// it would, and then an arrow swaps it with its neighbour that way, as a finger letting go there
// would (a swap that makes no run goes back). Esc, or Enter again, lets the piece go unmoved.
class MatchKeys : public Component, public IKeyboardArea {
  public:
    MatchManager* manager = nullptr;
    KeyGrab* grab = nullptr;  // takes the keys while a piece is chosen
    int column = 0, row = 0;  // the cursor's cell, row 0 at the bottom

    MatchPiece* Chosen() const;

    void OnAreaFocus(Vec2 from) override;
    bool OnAreaArrow(Vec2 direction) override;
    void OnAreaPress() override;
    Rect AreaCursor() const override;
    std::string KeyboardHint() const override;
    std::string TypeName() const override { return "MatchKeys"; }

  protected:
    void Start() override;
    void Update(float dt) override;
    void OnDisable() override;

  private:
    void OnKey(int key);
    // Lets the chosen piece go, `toward` a neighbour or (0, 0) where it is.
    void LetGo(Vec2 toward);
    // Forgets the chosen piece without letting it go (it was taken away).
    void Forget();
    MatchPiece* chosen_ = nullptr;
    std::weak_ptr<void> chosenAlive_;
    // Drag mode: the piece to let go of on a later frame, once it has swapped.
    MatchPiece* pending_ = nullptr;
    std::weak_ptr<void> pendingAlive_;
    int64_t releaseAt_ = -1;
};

}  // namespace lk
