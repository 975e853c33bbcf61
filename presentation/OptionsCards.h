#pragma once
#include "presentation/LinksData.h"

namespace lk {

class FeedbackUI;
class GameContext;
class Node;
class OptionsMenu;
class SplashScreen;

// The options card and its credits popup under the screens layer, closed.
OptionsMenu* BuildOptionsMenu(GameContext& ctx, Node* screens, const OptionsContent& content);
// The rating prompt's three cards under screens, and its manager under managers.
FeedbackUI* BuildFeedback(GameContext& ctx, Node* managers, Node* screens, const LinkSettings& links);
// The opening card over the whole canvas; its "Figure" node is where the game puts a monster.
SplashScreen* BuildSplash(GameContext& ctx, Node* canvas);

}  // namespace lk
