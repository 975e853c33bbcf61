/*
 * Covers text entry at two levels. The first tests drive a bare TextEditing, whose caret and
 * anchor are byte offsets into UTF-8 text; the rest drive an InputField on a canvas through
 * TestDriver's clicks, typed text, key presses and fake clipboard. In the widget tests the order
 * counts: a click has to give the field the focus before typed text or keys reach it. The fixture
 * records what onChange and onSubmit deliver, so a test can count notifications as well as compare
 * the text.
 */
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Keys.h"
#include "engine/ui/TextEditing.h"
#include "engine/ui/TextMetrics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lk {
namespace {

// "é" is two bytes, "€" three, "🐉" four.
struct EditCase {
    const char* name;
    std::string start;
    // Byte offsets into start, not character counts: the end of "aé" is 3. Where the two differ,
    // the text between them is selected, whichever is greater, so 4 and 2 in "abcdef" select "cd".
    size_t caret, anchor;
    // Counted in characters, not bytes; 0 sets no limit.
    int limit;
    // The result is compared with changed. Cases that just move the caret return a fixed false, so
    // there only text and endCaret tell anything.
    std::function<bool(TextEditing&)> act;
    std::string text;
    size_t endCaret;
    bool changed;
};

TEST(InputFieldEditing, RulesTable) {
    const std::vector<EditCase> cases = {
        {"insert in the middle", "abd", 2, 2, 0, [](TextEditing& e) { return e.Insert("c"); }, "abcd", 3,
         true},
        {"backspace at 0", "abc", 0, 0, 0, [](TextEditing& e) { return e.Backspace(); }, "abc", 0, false},
        {"backspace a 2-byte char", "aé", 3, 3, 0, [](TextEditing& e) { return e.Backspace(); }, "a", 1,
         true},
        {"delete at the end", "abc", 3, 3, 0, [](TextEditing& e) { return e.Delete(); }, "abc", 3, false},
        {"delete a 4-byte char", "🐉x", 0, 0, 0, [](TextEditing& e) { return e.Delete(); }, "x", 0, true},
        {"typing replaces the selection", "hello", 1, 4, 0, [](TextEditing& e) { return e.Insert("E"); },
         "hEo", 2, true},
        {"paste over a selection", "abcdef", 4, 2, 0, [](TextEditing& e) { return e.Insert("XYZ"); },
         "abXYZef", 5, true},
        {"backspace takes the selection", "abcdef", 1, 5, 0, [](TextEditing& e) { return e.Backspace(); },
         "af", 1, true},
        {"right steps over a code point", "€a", 0, 0, 0,
         [](TextEditing& e) {
             // "€" fills bytes 0 to 2, so one step takes the caret from 0 to 3.
             e.Right(false);
             return false;
         },
         "€a", 3, false},
        {"left steps back over a code point", "a🐉", 5, 5, 0,
         [](TextEditing& e) {
             // One step back from 5 passes the four bytes of the dragon and stops at 1.
             e.Left(false);
             return false;
         },
         "a🐉", 1, false},
        {"limit stops typing", "abc", 3, 3, 3, [](TextEditing& e) { return e.Insert("d"); }, "abc", 3, false},
        {"limit cuts a paste", "ab", 2, 2, 4, [](TextEditing& e) { return e.Insert("cdef"); }, "abcd", 4,
         true},
        {"limit counts characters, not bytes", "éé", 4, 4, 3, [](TextEditing& e) { return e.Insert("€€"); },
         "éé€", 7, true},
        {"a full field may replace its selection", "abc", 0, 3, 3,
         [](TextEditing& e) { return e.Insert("xy"); }, "xy", 2, true},
        {"line breaks and controls are dropped", "", 0, 0, 0,
         [](TextEditing& e) { return e.Insert("a\nb\tc\x7f"); }, "abc", 3, true},
        {"broken UTF-8 is dropped", "", 0, 0, 0, [](TextEditing& e) { return e.Insert("a\xe2\x82z\xff"); },
         "az", 2, true},
        {"a caret placed inside a character snaps back", "a€", 0, 0, 0,
         [](TextEditing& e) {
             // "€" fills bytes 1 to 3, so offset 2 is inside it and the caret goes back to 1,
             // where the character starts.
             e.PlaceCaret(2, false);
             return false;
         },
         "a€", 1, false},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextEditing e;
        // The fields are set directly so that each case chooses its own caret and anchor,
        // including a caret that stands before the anchor.
        e.text = c.start;
        e.caret = c.caret;
        e.anchor = c.anchor;
        e.characterLimit = c.limit;
        // This call performs the edit, so it has to come before the checks of text and caret.
        EXPECT_EQ(c.act(e), c.changed);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.caret, c.endCaret);
    }
}

TEST(InputFieldEditing, ShiftArrowsAndHomeEndSelect) {
    TextEditing e;
    e.SetText("dragon");
    e.Home(false);
    e.Right(true);
    // With true the anchor stays at 0 while the caret moves on to 2, which selects "dr".
    e.Right(true);
    EXPECT_EQ(e.SelectedText(), "dr");
    // The anchor is still at 0, so moving the caret from 2 to 6 widens the selection to the whole
    // word.
    e.End(true);
    EXPECT_EQ(e.SelectedText(), "dragon");
    e.Left(false);  // collapses to the near edge
    EXPECT_FALSE(e.HasSelection());
    EXPECT_EQ(e.caret, 0u);
}

TEST(InputFieldEditing, WidthsFollowTheFont) {
    EXPECT_GT(TextWidth("W", 48, false), TextWidth("i", 48, false));
    EXPECT_GT(TextWidth("abc", 48, true), TextWidth("abc", 48, false));
    // The width of a string is the sum of its characters' widths, with no adjustment between the
    // pair.
    EXPECT_FLOAT_EQ(TextWidth("ab", 100, false), TextWidth("a", 100, false) + TextWidth("b", 100, false));
    EXPECT_GT(TextWidth("é", 48, false), 0);
}

// A field on a bare canvas, pressed and typed into the way a player would.
class InputFieldWidget : public ::testing::Test {
  protected:
    // The field covers x 140 to 940 and y 540 to 660, the other node y 1300 to 1500, so a click
    // meant for one cannot land on the other.
    void SetUp() override {
        Node* canvas = d.Ctx().GetScene().CreateNode("Canvas");
        field = InputField::Create(canvas, "Field", {540, 600}, {800, 120});
        field->SetPlaceholder("Enter code");
        field->onChange.Subscribe([this](const std::string& s) { changes.push_back(s); });
        field->onSubmit.Subscribe([this](const std::string& s) { submits.push_back(s); });
        Node* other = canvas->AddChild("Elsewhere");
        other->position = {540, 1400};
        other->size = {400, 200};
        // The graphic gives a press something to hit; the raycast passes by a node without one.
        other->AddComponent<Image>();
        d.Step(1);
    }
    // Ten pixels inside the field's left edge at 140. A press here puts the caret before the first
    // character.
    Vec2 Left() const { return {540 - 400 + 10, 600}; }
    TestDriver d;
    InputField* field = nullptr;
    std::vector<std::string> changes, submits;
};

TEST_F(InputFieldWidget, TypingNeedsTheFocusAndClickGivesIt) {
    d.TypeText("ignored");
    EXPECT_EQ(field->GetText(), "");
    EXPECT_TRUE(field->placeholder->GetNode().ActiveSelf());
    d.ClickAt({540, 600});
    ASSERT_TRUE(field->IsFocused());
    // Five characters but eight bytes: the dragon's four bytes arrive as a single change.
    d.TypeText("Gem🐉s");
    EXPECT_EQ(field->GetText(), "Gem🐉s");
    EXPECT_EQ(changes.size(), 5u);  // one change a character
    EXPECT_FALSE(field->placeholder->GetNode().ActiveSelf());
}

TEST_F(InputFieldWidget, CaretBlinksAndFollowsTheText) {
    d.ClickAt({540, 600});
    d.TypeText("abc");
    const float atThree = field->caret->GetNode().position.x;
    d.PressKey(keys::Left);
    EXPECT_LT(field->caret->GetNode().position.x, atThree);
    bool seenOn = false, seenOff = false;
    // Ninety frames are sampled to catch both phases of the blink; the test does not fix its rate.
    for (int i = 0; i < 90; ++i) {
        d.Step(1);
        (field->caret->GetNode().ActiveSelf() ? seenOn : seenOff) = true;
    }
    EXPECT_TRUE(seenOn);
    EXPECT_TRUE(seenOff);
}

TEST_F(InputFieldWidget, ClickPlacesTheCaretAndDoubleClickSelectsAll) {
    d.ClickAt({540, 600});
    d.TypeText("abcdef");
    d.Step(30);  // well apart from the first press
    d.ClickAt(Left());
    EXPECT_EQ(field->Editing().caret, 0u);
    // No frames are stepped between this click and the one before, so the two count as a double
    // click. The 30 frames above keep the first of them from pairing with the click that gave the
    // focus.
    d.ClickAt(Left());
    EXPECT_EQ(field->Editing().SelectedText(), "abcdef");
    d.TypeText("z");
    EXPECT_EQ(field->GetText(), "z");
}

TEST_F(InputFieldWidget, DragSelects) {
    d.ClickAt({540, 600});
    d.TypeText("abcdef");
    d.Step(30);
    // The drag ends at x 840, to the right of the last letter, so the selection takes in the whole
    // text.
    d.DragFromTo(Left(), {540 + 300, 600});
    EXPECT_EQ(field->Editing().SelectedText(), "abcdef");
    EXPECT_TRUE(field->selection->GetNode().ActiveSelf());
}

TEST_F(InputFieldWidget, KeysEditAndClipboardCopiesCutsPastes) {
    d.ClickAt({540, 600});
    d.TypeText("forest");
    d.PressKey(keys::Home);
    d.PressKey(keys::Delete);
    EXPECT_EQ(field->GetText(), "orest");
    d.PressKey(keys::End);
    d.PressKey(keys::Backspace);
    EXPECT_EQ(field->GetText(), "ores");
    // The caret is at the end of "ores", so two steps to the left with Shift select "es".
    d.PressKey(keys::Left, keymods::Shift);
    d.PressKey(keys::Left, keymods::Shift);
    d.PressKey(keys::C, keymods::Ctrl);
    EXPECT_EQ(d.FakeClipboard().text, "es");
    // Cutting leaves "or" in the field and "es" on the clipboard, which the paste at Home then
    // puts in front to give "esor".
    d.PressKey(keys::X, keymods::Ctrl);
    EXPECT_EQ(field->GetText(), "or");
    d.PressKey(keys::Home);
    d.PressKey(keys::V, keymods::Ctrl);
    EXPECT_EQ(field->GetText(), "esor");
    // Selecting everything first makes the paste replace the old text. The line break is dropped
    // on the way in, as in the rules table.
    d.PressKey(keys::A, keymods::Ctrl);
    d.FakeClipboard().text = "line\none";
    d.PressKey(keys::V, keymods::Ctrl);
    EXPECT_EQ(field->GetText(), "lineone");
}

TEST_F(InputFieldWidget, LimitHoldsForTypingAndPasting) {
    field->SetCharacterLimit(5);
    d.ClickAt({540, 600});
    d.TypeText("abcdefgh");
    EXPECT_EQ(field->GetText(), "abcde");
    d.FakeClipboard().text = "zzzz";
    // The field is full and nothing is selected, so there is no room for even part of the paste.
    d.PressKey(keys::V, keymods::Ctrl);
    EXPECT_EQ(field->GetText(), "abcde");
}

TEST_F(InputFieldWidget, EnterSubmitsAndEndsTheEditing) {
    d.ClickAt({540, 600});
    d.TypeText("HELLO");
    d.PressKey(keys::Return);
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0], "HELLO");
    EXPECT_FALSE(field->IsFocused());
    // The focus has to be gone from the input system too, not just from the field.
    EXPECT_FALSE(d.Ctx().Input().HasFocus());
}

TEST_F(InputFieldWidget, EscapeEndsTheEditingWithoutBeingABackPress) {
    d.ClickAt({540, 600});
    d.PressKey(keys::Escape);
    EXPECT_FALSE(field->IsFocused());
    // The focused field uses up this key press, so the game must not see it as back.
    EXPECT_FALSE(d.Ctx().Input().GetBackDown());
    d.PressKey(keys::Escape);  // with nothing focused it is the back key again
    EXPECT_TRUE(d.Ctx().Input().GetBackDown());
}

TEST_F(InputFieldWidget, PressElsewhereOrHidingEndsTheEditing) {
    d.ClickAt({540, 600});
    ASSERT_TRUE(field->IsFocused());
    d.ClickAt({540, 1400});
    EXPECT_FALSE(field->IsFocused());
    d.ClickAt({540, 600});
    field->GetNode().SetActive(false);
    d.Step(1);
    EXPECT_FALSE(d.Ctx().Input().HasFocus());
    // Showing the field again does not give it the focus back, so the "x" goes nowhere.
    field->GetNode().SetActive(true);
    d.TypeText("x");
    EXPECT_EQ(field->GetText(), "");
}

TEST_F(InputFieldWidget, KeysGoToTheGameWhenNothingIsFocused) {
    d.PressKey(keys::Space);
    EXPECT_TRUE(d.Ctx().Input().GetKeyDown(keys::Space));
    d.ClickAt({540, 600});
    d.PressKey(keys::Space);
    // The same key as above, now taken by the focused field.
    EXPECT_FALSE(d.Ctx().Input().GetKeyDown(keys::Space));
}

TEST_F(InputFieldWidget, CompositionShowsButIsNotTyped) {
    d.ClickAt({540, 600});
    // Text still being composed is displayed but stays out of GetText. The typed character then
    // takes its place, so "ka" disappears from the display.
    d.Ctx().Input().TextEditing("ka");
    d.Step(1);
    EXPECT_EQ(field->textComponent->text, "ka");
    EXPECT_EQ(field->GetText(), "");
    d.TypeText("か");
    EXPECT_EQ(field->GetText(), "か");
    EXPECT_EQ(field->textComponent->text, "か");
}

TEST_F(InputFieldWidget, TagsShowAsTyped) {
    d.ClickAt({540, 600});
    d.TypeText("<color=#ff0000>x");
    // With rich text off, the markup is shown letter by letter instead of colouring the "x".
    EXPECT_FALSE(field->textComponent->richText);
    EXPECT_EQ(field->textComponent->text, "<color=#ff0000>x");
}

TEST_F(InputFieldWidget, LongTextScrollsToKeepTheCaretInView) {
    d.ClickAt({540, 600});
    d.TypeText(std::string(60, 'W'));
    // The caret's position is measured from the field's centre, so the 800 wide field runs from
    // -400 to 400.
    const float caretX = field->caret->GetNode().position.x;
    EXPECT_LE(caretX, 400);
    EXPECT_GT(caretX, 0);
    // Going to the start scrolls the text back, and the caret stands one padding in from the left
    // edge.
    d.PressKey(keys::Home);
    EXPECT_NEAR(field->caret->GetNode().position.x, -400 + field->padding, 1);
}

}  // namespace
}  // namespace lk
