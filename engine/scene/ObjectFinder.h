#pragma once
// FindFirst / FindAll live beside the context they search.
#include "engine/scene/GameContext.h"
