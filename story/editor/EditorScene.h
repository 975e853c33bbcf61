#pragma once
#include "story/editor/StoryEditor.h"

namespace lk {

class GameContext;

// Builds the story editor's screen in the context (which should hold nothing else): the canvas
// on its own landscape reference size, the camera, the toolbar, the fault bar, the text window,
// the menus and dialogs. The editor loads its autosave when the first frame starts it.
StoryEditor* BuildStoryEditor(GameContext& ctx, const StoryEditorOptions& options);

}  // namespace lk
