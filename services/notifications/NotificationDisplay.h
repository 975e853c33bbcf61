#pragma once
#include "engine/scene/Component.h"

#include <string>

namespace lk {

class GameContext;
class Text;
class Group;

// The short in-game toast: fades in, stays three seconds, fades out.
class NotificationDisplay : public Component {
  public:
    Text* displayText = nullptr;
    Group* group = nullptr;  // fades the pill behind the text with it
    float timeRemaining = 0;

    static NotificationDisplay* Instance(GameContext& ctx);
    static void Show(GameContext& ctx, const std::string& text);
    void Display(const std::string& text);
    float Opacity() const;
    std::string TypeName() const override { return "NotificationDisplay"; }

  protected:
    void Awake() override;
    void Start() override;
    void Update(float dt) override;

  private:
    void FadeTo(float target);
    uint64_t fade_ = 0;
};

}  // namespace lk
