// The story editor as an author meets it: right-click menus, typing, dragging wires, the camera,
// keys, saving and what the game then makes of the file; and what the screen shows.
#include "app/GameScene.h"
#include "engine/sdl/SdlBackend.h"
#include "game/board/GameManager.h"
#include "game/economy/CurrencyController.h"
#include "story/StoryManager.h"
#include "story/StoryScene.h"
#include "engine/ui/Keys.h"
#include "engine/ui/Widgets.h"
#include "story/StoryCheck.h"
#include "story/editor/MultiLineField.h"
#include "tests/story/EditorFixture.h"
#include "tests/scene/SceneOptions.h"
#include "tests/scene/Shots.h"

#include <cstdlib>

namespace lk {

namespace {

// Fixes every editor picture at 1920 by 1080, so the shots stay comparable with one another.
std::string EditorShot(GameContext& ctx, const std::string& name) {
    return SceneShot(ctx, name, 1920, 1080);
}

}  // namespace

class EditorScene : public EditorFixture {
  protected:
    // Finds an entry by the text of its Label child and returns the first match, or null when no
    // entry has that caption. It reads the menu's current options, so the menu has to be opened
    // before the call.
    Node* MenuEntry(const std::string& caption) {
        for (Button* b : ed->contextMenu->currentOptions)
            if (auto* l = b->GetNode().FindChild("Label"))
                if (l->GetComponent<Text>()->text == caption) return &b->GetNode();
        return nullptr;
    }
    // A right-click on empty canvas, then the menu's entry.
    StorySlate* MakeByMenu(Vec2 at, const std::string& entry) {
        // The count from before the click lets the check below demand exactly one new slate.
        const size_t before = ed->Slates().size();
        driver->ClickAt(at, PointerButton::Secondary);
        EXPECT_TRUE(ed->contextMenu->IsOpen());
        Node* n = MenuEntry(entry);
        EXPECT_TRUE(n) << entry;
        // EXPECT_TRUE does not stop the helper, and the fatal ASSERT macros cannot be used in a
        // function that returns a value, so the null case leaves by hand before the click.
        if (!n) return nullptr;
        driver->Click(n);
        EXPECT_FALSE(ed->contextMenu->IsOpen());
        EXPECT_EQ(ed->Slates().size(), before + 1);
        // A new slate is taken to stand last in the list. If slates were ever inserted elsewhere,
        // the callers' casts would receive the wrong one.
        return ed->Slates().back();
    }
    // Ctrl+A selects the old content, so the typed text replaces it instead of joining it. Return
    // then ends the entry, which suits single-line fields only: in the page body Return adds a
    // line.
    void TypeInto(InputField* f, const std::string& text) {
        driver->Click(&f->GetNode());
        driver->PressKey(keys::A, keymods::Ctrl);
        driver->TypeText(text);
        driver->PressKey(keys::Return);
    }
    // The screen position is worked out afresh at each call, because a slate moves on the screen
    // when it is dragged and also when the camera pans or zooms.
    Vec2 HeaderOf(StorySlate* s) { return At(s->GetNode().FindChild("Header")); }
    Vec2 DotOf(ConnectorNode* n) { return At(&n->GetNode()); }
};

// One story is followed from an empty canvas to a saved file, then into a running game, and
// finally back in the editor with a wire broken. The steps build on each other: the file name, the
// captions and the links checked late all come from what was typed and dragged early.
TEST_F(EditorScene, AStoryMadeWithTheMouseSavesAndTheGameAcceptsIt) {
    TestDriver& d = *driver;
    d.ClickAt({700, 300}, PointerButton::Secondary);
    ASSERT_TRUE(ed->contextMenu->IsOpen());
    EXPECT_EQ(ed->contextMenu->Captions(), (std::vector<std::string>{"New Choice Slate", "New Randomiser",
                                                                     "New Reward Slate", "New Exit Slate"}));
    d.ClickAt({100, 700});  // a click anywhere closes the menu
    EXPECT_FALSE(ed->contextMenu->IsOpen());

    auto* choice = dynamic_cast<StoryChoiceSlate*>(MakeByMenu({640, 200}, "New Choice Slate"));
    auto* reward = dynamic_cast<StoryRewardSlate*>(MakeByMenu({1300, 160}, "New Reward Slate"));
    auto* exit = dynamic_cast<StoryExitSlate*>(MakeByMenu({1300, 620}, "New Exit Slate"));
    // A cast gives null when the menu made another kind of slate as well as when it made none, so
    // this one check covers both.
    ASSERT_TRUE(choice && reward && exit);
    EXPECT_NEAR(Screen(choice->GetNode().position).x, 640, 1) << "the slate stands where the menu opened";

    // A click on the page opens its text window; the texts are typed.
    d.Click(&choice->titleText->GetNode());
    ASSERT_TRUE(ed->editWindow->ActiveSelf());
    // The title is replaced through Ctrl+A, while the body is typed into as it stands. The exact
    // match on the body below therefore also requires that it began empty.
    d.PressKey(keys::A, keymods::Ctrl);
    d.TypeText("The Fork");
    d.Click(&ed->bodyInput->GetNode());
    d.TypeText("Two paths.");
    // In the body Return breaks the line and leaves the window open, which is where the newline in
    // the expected text comes from.
    d.PressKey(keys::Return);
    d.TypeText("Pick one.");
    d.Click(ed->editWindow->Find("Card/Apply"));
    EXPECT_FALSE(ed->editWindow->ActiveSelf());
    EXPECT_EQ(choice->title, "The Fork");
    EXPECT_EQ(choice->body, "Two paths.\nPick one.");
    TypeInto(choice->allOptions[0]->buttonText, "Go left");
    // The gold value counts minutes of income, not coins; the game part below turns this 3 into 3
    // * 60 seconds of gold.
    TypeInto(reward->goldSlot->valueText->field, "3");
    EXPECT_EQ(reward->goldSlot->CurrentValue(), 3);

    // Wires: from the Start marker and from each row onto the slate it leads to.
    d.DragFromTo(DotOf(ed->entryNode), HeaderOf(choice), 12);
    d.DragFromTo(DotOf(choice->allOptions[0]->node), HeaderOf(reward), 12);
    d.DragFromTo(DotOf(choice->allOptions[1]->node), HeaderOf(exit), 12);
    EXPECT_EQ(ed->entryNode->LinkedID(), choice->id);
    EXPECT_EQ(choice->allOptions[0]->node->LinkedID(), reward->id);
    EXPECT_EQ(choice->allOptions[1]->node->LinkedID(), exit->id);
    EXPECT_TRUE(choice->allOptions[0]->node->connectorWire->Active());
    // A wire dropped on its own slate makes no link.
    d.DragFromTo(DotOf(choice->allOptions[1]->node), At(&choice->titleText->GetNode()), 12);
    // The drop on its own slate also took away the earlier link to the exit; the old target is not
    // kept.
    EXPECT_EQ(choice->allOptions[1]->node->LinkedID(), "");
    // The wire is drawn again because an option without a target counts as a fault, and both the
    // fault check and the save below need a story with none.
    d.DragFromTo(DotOf(choice->allOptions[1]->node), HeaderOf(exit), 12);
    EXPECT_EQ(choice->allOptions[1]->node->LinkedID(), exit->id);
    // The conditional keeps the message from indexing an empty list when there is no fault to
    // quote.
    EXPECT_EQ(ed->FaultCount(), 0) << (ed->Faults().empty() ? "" : ed->Faults()[0].message);

    // The name decides the file: "Test Path" is saved as test_path.json, in lower case with the
    // space turned into an underscore.
    TypeInto(ed->nameInput, "Test Path");
    d.Click(ed->GetNode().Find("Toolbar/Save"));
    // With no faults the save goes straight through. The same action with one fault opens the
    // question tested at the end.
    EXPECT_FALSE(ed->DialogOpen());
    const std::string file = (root / "stories" / "test_path.json").string();
    ASSERT_TRUE(std::filesystem::exists(file));
    const StoryCheckReport report = CheckStoryFiles({file});
    EXPECT_TRUE(report.allPlayable) << (report.lines.empty() ? "" : report.lines[0]);
    Story saved;
    std::string error;
    ASSERT_TRUE(ReadStoryJson(ReadAll(file), saved, error)) << error;
    EXPECT_EQ(saved.storyName, "Test Path");
    EXPECT_EQ(saved.startID, choice->id);
    // Kept for two uses: the game loads this text, and the end of the test compares the file with
    // it to show that a declined save wrote nothing.
    const std::string good = ReadAll(file);

    // The game's story runner plays the file to its reward.
    {
        // The game gets a driver and context of its own, separate from the editor's, and the block
        // ends both before the editor is used again.
        TestDriver game(21);
        std::string bootError;
        ASSERT_TRUE(BootGame(game.Ctx(), LAIRKEEP_CONTENT_DIR, PastTutorial(), bootError)) << bootError;
        game.Step(2);
        StorySceneParts parts = game.Ctx().Statics<StorySceneParts>();
        ASSERT_NE(parts.manager, nullptr);
        StoryManager* sm = parts.manager;
        auto* gm = GameManager::Instance(game.Ctx());
        gm->AddMonsterToSlot(gm->attackSlots[0], 4);  // an income, for a reward in minutes of it
        game.Step(1);
        ASSERT_TRUE(sm->LoadStory(good));
        auto waitPage = [&] {
            // Waits until the page has stopped running, but for 1200 frames at most, which is 20
            // seconds at 60 frames a second, so a page that never finishes fails the test and does
            // not hang it. The 20 further frames let the screen settle before the next click.
            for (int i = 0; i < 60 * 20 && sm->storyRunning; ++i) game.Step(1);
            game.Step(20);
        };
        waitPage();
        EXPECT_EQ(sm->titleText->text, "The Fork");
        // Option 0 is the one wired to the reward slate; option 1 would lead to the exit and pay
        // nothing to measure.
        ASSERT_TRUE(game.Click(&parts.optionButtons[0]->GetNode()));  // "Go left"
        waitPage();
        ASSERT_TRUE(parts.closeButton->GetNode().ActiveInHierarchy());
        auto* cc = CurrencyController::Instance(game.Ctx());
        // Gold and income are both read just before the click, so the difference below holds what
        // closing the story paid out.
        const double gold = cc->GetCurrency(CurrencyType::Gold);
        const double gps = gm->GetTotalGPS();
        ASSERT_TRUE(game.Click(&parts.closeButton->GetNode()));
        // At 10 gold a second the reward is 10 * 60 * 3 = 1800, and at least 1798.2 must arrive.
        // The factor leaves room for rounding, and the check has no upper limit because ordinary
        // income may be added too.
        EXPECT_GE(cc->GetCurrency(CurrencyType::Gold) - gold, gps * 60 * 3 * 0.999);
        EXPECT_FALSE(sm->StoryOpen());
    }

    // A broken wire: the fault is listed and the save asks first.
    d.DragFromTo(DotOf(choice->allOptions[1]->node), {300, 760}, 12);
    // The wire was let go over empty canvas, which clears the link and hides the wire instead of
    // restoring the old target.
    EXPECT_EQ(choice->allOptions[1]->node->LinkedID(), "");
    EXPECT_FALSE(choice->allOptions[1]->node->connectorWire->Active());
    ASSERT_EQ(ed->FaultCount(), 1);
    const std::string line = ed->faultLines[0]->GetNode().FindChild("Label")->GetComponent<Text>()->text;
    // The second option was never renamed, so the fault quotes its starting caption, "Option",
    // beside the typed title of its slate.
    EXPECT_NE(line.find("Option 'Option' of 'The Fork'"), std::string::npos) << line;
    EXPECT_NE(line.find("leads nowhere"), std::string::npos) << line;
    EXPECT_TRUE(choice->badge->GetNode().ActiveSelf());
    // The shortcut has to ask the same question as the toolbar button when the story has a fault.
    d.PressKey('s', keymods::Ctrl);
    ASSERT_TRUE(ed->DialogOpen());
    EXPECT_NE(ed->dialogText->text.find("1 fault"), std::string::npos) << ed->dialogText->text;
    d.Click(&ed->dialogNo->GetNode());
    EXPECT_FALSE(ed->DialogOpen());
    // Answering No must leave the earlier good file on disk exactly as it was.
    EXPECT_EQ(ReadAll(file), good);
    // The file is still the playable one, so the checker writes lines for stories it accepts too;
    // an empty list is not the sign of a good story, allPlayable is.
    EXPECT_FALSE(CheckStoryFiles({file}).lines.empty());
}

// The entries depend on the slate's kind: a choice slate has a text page to edit, while a
// randomiser offers deletion alone.
TEST_F(EditorScene, SlateMenusHoldTheirEntries) {
    // Spawn takes canvas coordinates, so the wanted screen points are converted first to put both
    // slates within reach of the pointer.
    auto* choice = Spawn<StoryChoiceSlate>(SlateKind::Choice, ed->ScreenToWorld({600, 200}));
    auto* rand = Spawn<StoryRandSlate>(SlateKind::Randomiser, ed->ScreenToWorld({1300, 200}));
    driver->ClickAt(HeaderOf(choice), PointerButton::Secondary);
    EXPECT_EQ(ed->contextMenu->Captions(), (std::vector<std::string>{"Delete", "Edit..."}));
    driver->ClickAt(HeaderOf(rand), PointerButton::Secondary);
    EXPECT_EQ(ed->contextMenu->Captions(), (std::vector<std::string>{"Delete"}));
    // The menu is still the one opened on the randomiser, so this removes that slate and leaves
    // the choice slate for the next steps.
    driver->Click(MenuEntry("Delete"));
    EXPECT_EQ(ed->Slates().size(), 1u);
    driver->ClickAt(HeaderOf(choice), PointerButton::Secondary);
    driver->Click(MenuEntry("Edit..."));
    EXPECT_TRUE(ed->editWindow->ActiveSelf());
    EXPECT_EQ(ed->currentTargetSlate, choice);
}

TEST_F(EditorScene, TheCameraPansWithTheOtherButtonsAndZoomsAboutThePointer) {
    TestDriver& d = *driver;
    auto* s = Spawn<StoryExitSlate>(SlateKind::Exit, ed->ScreenToWorld({900, 300}));
    // The secondary button also opens the menu, so a press that travels has to be told apart from
    // a click; the middle button has no such second meaning.
    for (int button : {PointerButton::Middle, PointerButton::Secondary}) {
        const Vec2 before = Screen(s->GetNode().position);
        d.DragFromTo({400, 500}, {600, 650}, 10, button);
        const Vec2 after = Screen(s->GetNode().position);
        // The drag covers (200, 150) on the screen and the slate must shift by the same amount, so
        // the canvas keeps up with the pointer.
        EXPECT_NEAR(after.x - before.x, 200, 2) << button;
        EXPECT_NEAR(after.y - before.y, 150, 2) << button;
        EXPECT_FALSE(ed->contextMenu->IsOpen()) << "a pan opens no menu";
        d.Step(60);  // the glide after a pan settles
    }
    // A pan that starts on a slate pans too, and leaves the slate where it was on the canvas.
    const Vec2 at = s->GetNode().position;
    d.DragFromTo(HeaderOf(s), HeaderOf(s) + Vec2{-100, 0}, 10, PointerButton::Middle);
    // The comparison is exact because the pan must move only the camera; any change to the node
    // itself would alter the saved layout of the story.
    EXPECT_EQ(s->GetNode().position.x, at.x);
    d.Step(60);
    // The wheel: the canvas point under the pointer stays under it.
    const Vec2 pointer = HeaderOf(s) + Vec2{60, 40};
    const Vec2 under = ed->ScreenToWorld(pointer);
    d.ScrollAt(pointer, 1);
    d.Step(90);
    // 128 is the camera size before the wheel turns. The 90 frames above give the zoom time to
    // reach its target, since the size is compared with the final value.
    EXPECT_NEAR(ed->camera->size, CameraConstroller::ZoomAfterScroll(128, 1), 0.05f);
    EXPECT_NEAR(ed->ScreenToWorld(pointer).x, under.x, 1);
    EXPECT_NEAR(ed->ScreenToWorld(pointer).y, under.y, 1);
    // A primary drag moves the slate instead.
    const Vec2 from = HeaderOf(s);
    d.DragFromTo(from, from + Vec2{150, 80}, 10);
    // Both positions are converted with the camera as it is now, after the zoom, so the 150 pixels
    // hold at any zoom level. The old canvas position is still valid as the start because nothing
    // moved the slate before this drag.
    EXPECT_NEAR(Screen(s->GetNode().position).x - Screen(at).x, 150, 3);
}

TEST_F(EditorScene, KeysDeleteUndoAndRedo) {
    TestDriver& d = *driver;
    auto* s = Spawn<StoryExitSlate>(SlateKind::Exit, ed->ScreenToWorld({900, 300}));
    // The id is copied because the slate pointer must not be used after the deletion. Undo is then
    // recognised by the id and not by the address.
    const std::string id = s->id;
    d.ClickAt(HeaderOf(s));  // chooses it (and opens its text window, closed again with Escape)
    d.PressKey(keys::Escape);
    d.PressKey(keys::Escape);
    // The text window has to be shut before Delete is pressed, so that the key acts on the chosen
    // slate and not on the text.
    EXPECT_FALSE(ed->editWindow->ActiveSelf());
    d.PressKey(keys::Delete);
    EXPECT_TRUE(ed->Slates().empty());
    d.PressKey('z', keymods::Ctrl);
    ASSERT_EQ(ed->Slates().size(), 1u);
    EXPECT_EQ(ed->Slates()[0]->id, id);
    // Redo applies the deletion again, so the list ends empty as it was after the key press.
    d.PressKey('y', keymods::Ctrl);
    EXPECT_TRUE(ed->Slates().empty());
}

TEST_F(EditorScene, ShotsOfAStoryItsMenuAndAFault) {
    // A story of seven slates, built through the editor's own operations.
    auto* start = Spawn<StoryChoiceSlate>(SlateKind::Choice, {0, 0});
    auto* rand = Spawn<StoryRandSlate>(SlateKind::Randomiser, {560, -40});
    auto* reward = Spawn<StoryRewardSlate>(SlateKind::Reward, {1120, -120});
    auto* exitA = Spawn<StoryExitSlate>(SlateKind::Exit, {1120, 340});
    auto* second = Spawn<StoryChoiceSlate>(SlateKind::Choice, {560, 330});
    auto* exitB = Spawn<StoryExitSlate>(SlateKind::Exit, {1120, 620});
    auto* gems = Spawn<StoryRewardSlate>(SlateKind::Reward, {1660, 160});
    start->SetTitle("The Whispering Well");
    start->SetBodyText("Deep in the forest an old well whispers your name. \"Drop in a coin,\" it sighs.");
    start->allOptions[0]->buttonText->SetText("Drop a coin");
    start->allOptions[1]->buttonText->SetText("Walk on by");
    second->SetTitle("A Voice Below");
    second->SetBodyText("Something stirs in the dark water. It asks for a name.");
    second->allOptions[0]->buttonText->SetText("Give yours");
    second->allOptions[1]->buttonText->SetText("Lie");
    reward->SetTitle("Wish Granted");
    reward->SetBodyText("Gold bubbles up like a fountain.");
    reward->goldSlot->SetValue(3);
    gems->SetTitle("Blue Stones");
    gems->SetBodyText("Gems glitter at the bottom of the bucket.");
    gems->goldSlot->SetValue(0);
    gems->gemSlot->SetValue(5);
    exitA->SetTitle("Splash");
    exitA->SetBodyText("The well burps. Nothing happens.");
    exitB->SetTitle("Silence");
    exitB->SetBodyText("The voice is gone.");
    // Seven links serve seven slates: one from the entry marker and two from each of the three
    // branching slates. Every slate is led to once and no option is left open, which is why no
    // fault is expected.
    ed->entryNode->SetupConnection(start);
    start->allOptions[0]->node->SetupConnection(rand);
    start->allOptions[1]->node->SetupConnection(second);
    rand->allOptions[0]->node->SetupConnection(reward);
    rand->allOptions[1]->node->SetupConnection(exitA);
    second->allOptions[0]->node->SetupConnection(gems);
    second->allOptions[1]->node->SetupConnection(exitB);
    ed->nameInput->SetText("The Whispering Well");
    ed->entryMarker->position = {-400, 22};
    ed->FrameSlates();
    ed->Changed();
    driver->Step(3);
    ASSERT_EQ(ed->FaultCount(), 0);
    EditorShot(driver->Ctx(), "editor_story");

    driver->ClickAt(HeaderOf(second), PointerButton::Secondary);
    ASSERT_TRUE(ed->contextMenu->IsOpen());
    EditorShot(driver->Ctx(), "editor_menu");
    // A click away from the menu closes it, so the drag that follows starts on the wire's dot with
    // no menu in the way.
    driver->ClickAt({1700, 60});

    // A wire taken away: the fault shows on the slate, its row and the bar.
    driver->DragFromTo(DotOf(second->allOptions[1]->node), {200, 820}, 12);
    ASSERT_EQ(ed->FaultCount(), 1);
    EditorShot(driver->Ctx(), "editor_fault");

    // The text window of a page, with a body of two lines, and the list of stories to open.
    driver->Click(&second->titleText->GetNode());
    ASSERT_TRUE(ed->editWindow->ActiveSelf());
    driver->Click(&ed->bodyInput->GetNode());
    // The new line goes after the existing text, so the body keeps its first sentence pair and
    // gains "It waits." below it.
    driver->PressKey(keys::Return);
    driver->TypeText("It waits.");
    EditorShot(driver->Ctx(), "editor_text");
    driver->Click(ed->editWindow->Find("Card/Apply"));
    EXPECT_EQ(second->body, "Something stirs in the dark water. It asks for a name.\nIt waits.");
    // The story still has its one fault here, and the question shown for Ctrl+S would stand in the
    // way, so the save is called directly.
    ed->SaveNamed();
    // A copy under a second name gives the open list two entries to show.
    WriteAll((root / "stories" / "another_tale.json").string(), ReadAll(ed->SavePath()));
    driver->Click(ed->GetNode().Find("Toolbar/Open"));
    ASSERT_TRUE(ed->openList->ActiveSelf());
    EXPECT_TRUE(ed->openEntries[1]->GetNode().ActiveSelf());
    EditorShot(driver->Ctx(), "editor_open");
    driver->Click(&ed->openEntries[0]->GetNode());
    EXPECT_FALSE(ed->openList->ActiveSelf());
    // Both files carry the same story name inside, so this holds whichever of them the list puts
    // first.
    EXPECT_EQ(ed->nameInput->GetText(), "The Whispering Well");
}

}  // namespace lk
