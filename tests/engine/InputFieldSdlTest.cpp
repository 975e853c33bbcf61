/*
 * Drives a text field through SDL's own event queue instead of calling the field directly. The
 * helpers queue made-up text and key events; Pump then lets the backend read them and the input
 * system route them to the focused field. Nothing reaches the field until Pump runs, so each check
 * follows one.
 */
#include "engine/platform/Clipboard.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace lk {
namespace {

// A field in the real window: SDL's typed text, keys with their modifiers and its clipboard.
class InputFieldSdl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(backend.Init(ctx, 540, 960));
        field = InputField::Create(ctx.GetScene().CreateNode("Canvas"), "Field", {540, 960}, {800, 120});
        ctx.Input().SetFocus(field);
    }
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void Text(const char* s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, s, sizeof e.text.text);
        Push(e);
    }
    void Key(SDL_Keycode k, Uint16 mod = 0, Uint8 repeat = 0) {
        // Zeroed first, so fields not set here hold no stray values.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        Push(e);
    }
    void Pump() {
        backend.PollEvents(ctx);
        ctx.Input().Route();
    }
    GameContext ctx;
    SdlBackend backend;
    InputField* field = nullptr;
};

TEST_F(InputFieldSdl, TypedTextKeysAndTheSystemClipboard) {
    ASSERT_TRUE(field->IsFocused());
    EXPECT_TRUE(SDL_IsTextInputActive());
    Text("Dé");
    Text("n");
    Pump();
    EXPECT_EQ(field->GetText(), "Dén");
    // é is two bytes in UTF-8, yet two presses turn "Dén" into "D": each removes a whole
    // character.
    Key(SDLK_BACKSPACE);
    Key(SDLK_BACKSPACE, 0, 1);  // a held key repeats while typing
    Pump();
    EXPECT_EQ(field->GetText(), "D");
    Key(SDLK_a, KMOD_LCTRL);
    Key(SDLK_c, KMOD_LCTRL);
    Pump();
    ASSERT_NE(ctx.clipboard, nullptr);
    EXPECT_EQ(ctx.clipboard->GetText(), "D");
    // Ctrl+A left the text selected; End drops the selection, so the paste adds to the text rather
    // than replacing it.
    Key(SDLK_END);
    Key(SDLK_v, KMOD_RCTRL);
    Pump();
    EXPECT_EQ(field->GetText(), "DD");
    Key(SDLK_RETURN);
    Pump();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace
}  // namespace lk
