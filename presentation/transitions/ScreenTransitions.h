#pragma once
#include "presentation/transitions/ScreenTransitionData.h"

namespace lk {

class BaseTransition;
class Node;

// Puts the transition of `look` on a screen: the screen's group fades, and its "Card" child (the
// screen itself when it has none) grows, rises or turns in. The screen starts fully out.
BaseTransition* AddScreenTransition(Node* screen, const ScreenTransitionLook& look);

}  // namespace lk
