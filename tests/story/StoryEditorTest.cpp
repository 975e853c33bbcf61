// The editor's rules, driven through its own operations: new slates, rows, number fields, loads,
// the autosave and its safe writing, file names, the camera's arithmetic, faults and undo.
#include "engine/core/Log.h"
#include "engine/platform/FileAside.h"
#include "story/StoryJson.h"
#include "tests/story/EditorFixture.h"

#include <csignal>
#include <set>

#include <sys/wait.h>

namespace lk {

namespace {

// Tells whether a text has the form of a generated id: exactly six characters, each a plain ASCII
// digit or letter. Ids in hand-made stories, such as "o1" below, need not have this form.
bool IdShaped(const std::string& id) {
    if (id.size() != 6) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

std::shared_ptr<OptionElement> Option(const std::string& id, const std::string& title,
                                      const std::string& to) {
    return std::make_shared<OptionElement>(id, title, to);
}

}  // namespace

// Adds nothing to the fixture; the class only gives its tests a suite name of their own. The same
// holds for the other empty classes below, and every test still starts with fresh folders and a
// fresh screen.
class EditorSlates : public EditorFixture {};

// One loop serves every kind: each cast below gives null for the other kinds, so only the block
// that fits the slate runs. An exit slate has no block and is checked for its id alone.
TEST_F(EditorSlates, NewSlatesOfEveryKindStartAsTheirKindShould) {
    struct Case {
        SlateKind kind;
        int rows;
        std::vector<std::string> captions;
        std::vector<int> weights;
    } cases[] = {
        {SlateKind::Choice, 2, {"Option", "Option"}, {}},
        {SlateKind::Randomiser, 2, {}, {1, 1}},
        {SlateKind::Reward, 0, {}, {}},
        {SlateKind::Exit, 0, {}, {}},
    };
    for (const Case& c : cases) {
        StorySlate* s = ed->SpawnSlate(c.kind, {100, 100});
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_TRUE(IdShaped(s->id)) << s->id;
        EXPECT_TRUE(ed->usedIDs.count(s->id));
        // Starts with the slate's own id, so a row that shares it is caught just like two rows
        // that share one.
        std::set<std::string> ids{s->id};
        if (auto* ch = dynamic_cast<StoryChoiceSlate*>(s)) {
            ASSERT_EQ(ch->ActiveOptions(), c.rows);
            for (int i = 0; i < c.rows; ++i) {
                EXPECT_EQ(ch->allOptions[i]->buttonText->GetText(), c.captions[i]);
                EXPECT_TRUE(IdShaped(ch->allOptions[i]->id));
                EXPECT_TRUE(ids.insert(ch->allOptions[i]->id).second) << "ids are distinct";
            }
        }
        if (auto* r = dynamic_cast<StoryRandSlate*>(s)) {
            ASSERT_EQ(r->ActiveOptions(), c.rows);
            for (int i = 0; i < c.rows; ++i) {
                EXPECT_EQ(r->allOptions[i]->CurrentValue(), c.weights[i]);
                EXPECT_TRUE(ids.insert(r->allOptions[i]->id).second);
            }
        }
        if (auto* w = dynamic_cast<StoryRewardSlate*>(s)) {
            EXPECT_EQ(w->goldSlot->CurrentValue(), 1);
            EXPECT_EQ(w->gemSlot->CurrentValue(), 1);
            EXPECT_EQ(w->uniqueReward->GetText(), "");
            // The slate is turned back into a story element to check what would be saved. Both the
            // element and its list of rewards are pointers, so both are tested before the list is
            // read.
            auto e = std::dynamic_pointer_cast<RewardElement>(w->GetStoryElement());
            ASSERT_TRUE(e && e->rewards);
            ASSERT_EQ(e->rewards->size(), 2u);  // gems first, then gold
            EXPECT_EQ((*e->rewards)[0].rewardType, RewardType::Gems);
            EXPECT_EQ((*e->rewards)[1].rewardType, RewardType::Gold);
        }
    }
}

// The rows of a choice all exist from the start, and ActiveOptions counts those in use. The loop
// uses up every row, however many there are, so the test needs no change if that number does.
TEST_F(EditorSlates, AddOptionWithEveryRowUsedChangesNothingAndHidesTheAddControl) {
    auto* c = Spawn<StoryChoiceSlate>(SlateKind::Choice, {0, 0});
    while (c->ActiveOptions() < static_cast<int>(c->allOptions.size())) c->AddOption();
    EXPECT_FALSE(c->rows.addButton->GetNode().ActiveSelf());
    const std::vector<std::string> before = c->GetOptions();
    c->AddOption();
    EXPECT_EQ(c->GetOptions(), before);
    EXPECT_FALSE(c->rows.addButton->GetNode().ActiveSelf());
    // Freeing a row must bring the add control back, or a choice that was once full could never
    // grow again.
    c->RemoveOption(0);
    EXPECT_TRUE(c->rows.addButton->GetNode().ActiveSelf());
}

// An id belongs to the row's place, while the caption and the wire belong to the option shown in
// it. With A to x, B to y and C to z, removing row 0 leaves B to y under the first id and C to z
// under the second; the third id drops out of the options.
TEST_F(EditorSlates, RemovingAMiddleRowKeepsRowIdsAndMovesCaptionsAndWires) {
    auto* c = Spawn<StoryChoiceSlate>(SlateKind::Choice, {0, 0});
    StorySlate* x = Spawn<StoryExitSlate>(SlateKind::Exit, {600, 0});
    StorySlate* y = Spawn<StoryExitSlate>(SlateKind::Exit, {600, 400});
    StorySlate* z = Spawn<StoryExitSlate>(SlateKind::Exit, {600, 800});
    // A new choice has two rows in use; the third makes room for a shift of more than one row.
    c->AddOption();
    const std::string names[] = {"A", "B", "C"};
    StorySlate* targets[] = {x, y, z};
    std::string ids[3];
    for (int i = 0; i < 3; ++i) {
        c->allOptions[i]->buttonText->SetText(names[i]);
        c->allOptions[i]->node->SetupConnection(targets[i]);
        ids[i] = c->allOptions[i]->id;
    }
    c->RemoveOption(0);
    ASSERT_EQ(c->ActiveOptions(), 2);
    EXPECT_EQ(c->allOptions[0]->id, ids[0]);
    EXPECT_EQ(c->allOptions[1]->id, ids[1]);
    EXPECT_EQ(c->allOptions[0]->buttonText->GetText(), "B");
    EXPECT_EQ(c->allOptions[1]->buttonText->GetText(), "C");
    EXPECT_EQ(c->allOptions[0]->node->LinkedID(), y->id);
    EXPECT_EQ(c->allOptions[1]->node->LinkedID(), z->id);
    EXPECT_FALSE(c->allOptions[2]->InUse());
    // The last row has handed its link on to the row above. Its own link and wire must be cleared,
    // or a row no longer in use would keep pointing at z.
    EXPECT_EQ(c->allOptions[2]->node->LinkedID(), "");
    EXPECT_FALSE(c->allOptions[2]->node->connectorWire->Active());
    EXPECT_EQ(c->GetOptions(), (std::vector<std::string>{ids[0], ids[1]}));
}

TEST_F(EditorSlates, DeletingASlateClearsEveryLinkToIt) {
    auto* c = Spawn<StoryChoiceSlate>(SlateKind::Choice, {0, 0});
    StorySlate* x = Spawn<StoryExitSlate>(SlateKind::Exit, {600, 0});
    c->allOptions[0]->node->SetupConnection(x);
    ed->entryNode->SetupConnection(x);
    // The id is copied first, because the slate must not be read once it is deleted.
    const std::string gone = x->id;
    x->Delete();
    driver->Step(1);
    EXPECT_EQ(c->allOptions[0]->node->LinkedID(), "");
    EXPECT_FALSE(c->allOptions[0]->node->connectorWire->Active());
    EXPECT_EQ(ed->entryNode->LinkedID(), "");
    EXPECT_EQ(ed->GetSlate(gone), nullptr);
    EXPECT_EQ(ed->GetSlate(c->id), c);
    // Only the choice is left: the entry node is no slate and isn't counted, though its link was
    // cleared as well.
    EXPECT_EQ(ed->Slates().size(), 1u);
}

TEST_F(EditorSlates, WiresFollowTheSlatesAtBothEnds) {
    auto* c = Spawn<StoryChoiceSlate>(SlateKind::Choice, {0, 0});
    StorySlate* x = Spawn<StoryExitSlate>(SlateKind::Exit, {700, 300});
    ConnectorNode* n = c->allOptions[0]->node;
    n->SetupConnection(x);
    ConnectorWire* w = n->connectorWire;
    // Asserted, not just expected, because the checks below read the first, second and last
    // points.
    ASSERT_EQ(w->Points().size(), 20u);
    auto close = [](Vec2 a, Vec2 b) { return Vec2::Distance(a, b) < 0.5f; };
    EXPECT_TRUE(close(w->Points().back(), x->NodePosition()));
    EXPECT_TRUE(close(w->Points().front(), n->ConnectorOrigin()));
    // Setting the position by itself tells nobody. Raising OnMove is what makes the wire draw
    // itself again, and it has to do so for the slate it leads to as well as for the one it starts
    // from.
    x->GetNode().position = {900, 500};
    ed->OnMove.Raise(x);
    EXPECT_TRUE(close(w->Points().back(), x->NodePosition()));
    c->GetNode().position = {-200, 50};
    ed->OnMove.Raise(c);
    EXPECT_TRUE(close(w->Points().front(), n->ConnectorOrigin()));
    // Level at both ends: the second point is as high as the first.
    EXPECT_NEAR(w->Points()[1].y, w->Points()[0].y,
                std::abs(x->NodePosition().y - n->ConnectorOrigin().y) * 0.02f);
}

class EditorNumbers : public EditorFixture {};

// The cases run on one field and build on each other, so their order matters. "-3" leaves the 7
// from the first case; "0" is good and becomes the new value, which "12a" then keeps. Whole
// numbers from 0 to 1000000 are taken, and empty text or a leading space counts as a fault.
TEST_F(EditorNumbers, TypedTextThatIsNoWholeNumberInRangeIsRedAndKeepsTheLastGoodValue) {
    auto* r = Spawn<StoryRandSlate>(SlateKind::Randomiser, {0, 0});
    NumberField* f = r->allOptions[0]->valueText;
    struct Case {
        std::string typed;
        int value;
        bool red;
    } cases[] = {{"7", 7, false},
                 {"abc", 7, true},
                 {"-3", 7, true},
                 {"0", 0, false},
                 {"12a", 0, true},
                 {"1000000", 1000000, false},
                 {"1000001", 1000000, true},
                 {"99999999999", 1000000, true},
                 {"", 1000000, true},
                 {" 5", 1000000, true},
                 {"42", 42, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        f->field->SetText(c.typed);
        EXPECT_EQ(f->CurrentValue(), c.value);
        EXPECT_EQ(f->Faulty(), c.red);
    }
    f->field->SetText("oops");
    // Bad text stays visible and red for as long as the field is being edited. Only the end of
    // editing puts the last good value back, here the 42 of the last case, so the field has to
    // gain focus before it can lose it.
    f->field->Focus();
    f->field->Blur();  // the editing ends: the field shows the good value again
    EXPECT_EQ(f->field->GetText(), "42");
    EXPECT_FALSE(f->Faulty());
}

// The buttons have narrower limits than typing: they stop at 1 and 9999, while a typed value may
// be anything from 0 to 1000000. Pressing down on a typed 0 must leave it alone, neither going
// negative nor lifting it to 1.
TEST_F(EditorNumbers, ButtonsStopAt9999AndAt1) {
    auto* r = Spawn<StoryRandSlate>(SlateKind::Randomiser, {0, 0});
    WeightedOption* w = r->allOptions[0];
    w->valueText->SetValue(9999);
    w->IncrementWeight();
    EXPECT_EQ(w->CurrentValue(), 9999);
    w->valueText->SetValue(1);
    w->DecrementWeight();
    EXPECT_EQ(w->CurrentValue(), 1);
    w->valueText->SetValue(0);  // a typed 0 stays
    w->DecrementWeight();
    EXPECT_EQ(w->CurrentValue(), 0);
    auto* g = Spawn<StoryRewardSlate>(SlateKind::Reward, {600, 0});
    g->goldSlot->SetValue(9999);
    g->goldSlot->IncrementValue();
    EXPECT_EQ(g->goldSlot->CurrentValue(), 9999);
    // A new reward slate starts with 1 in both slots, so the gem slot is at its lower limit
    // without being set.
    g->gemSlot->DecrementValue();
    EXPECT_EQ(g->gemSlot->CurrentValue(), 1);
}

class EditorLoading : public EditorFixture {};

TEST_F(EditorLoading, AStoryLoadsAsItsSlatesWithTheirRowsAndLinks) {
    Story s;
    s.storyName = "Loaded";
    s.startID = "c00001";
    // Two of the four ids can't become rows: "missing" names nothing, and "d00001" names a
    // decision, not an option. They stand between the good ones to show that skipping them leaves
    // no empty row.
    auto choice = std::make_shared<ChoiceElement>("c00001", "Title", "Body",
                                                  std::vector<std::string>{"o1", "missing", "d00001", "o2"});
    // Has the id of the choice above but comes later in the list, so it must give no slate.
    auto dup = std::make_shared<EndElement>("c00001", "Second of the id", "");
    auto decision = std::make_shared<DecisionElement>("d00001", std::vector<std::string>{"w1"});
    auto w1 = std::make_shared<WeightedLink>("w1", 3, "r00001");
    // Two gold entries and one of gems have to fit a slate with a single slot for each. A fraction
    // is cut off, not rounded, so 2.9 would show as 2; the later entry then replaces it with 5.
    auto reward = std::make_shared<RewardElement>(
        "r00001", "Paid", "",
        std::vector<Reward>{{RewardType::Gold, 2.9f}, {RewardType::Gems, 4}, {RewardType::Gold, 5}}, "crown");
    auto lonely = std::make_shared<ChoiceElement>("c00002", "No options", "", std::vector<std::string>{});
    s.storyElements = {choice,
                       Option("o1", "Go", "d00001"),
                       dup,
                       decision,
                       w1,
                       Option("o2", "Stay", "nowhere"),
                       reward,
                       lonely,
                       std::make_shared<CostElement>("k1", 3, "c00001")};
    ed->LoadStory(s);
    driver->Step(2);
    // Nine elements give four slates: the two options and the weighted link become rows of their
    // slates, the second c00001 is dropped, and the cost element has no slate.
    ASSERT_EQ(ed->Slates().size(), 4u);  // two choices, a randomiser, a reward; no cost slate
    auto* c = dynamic_cast<StoryChoiceSlate*>(ed->GetSlate("c00001"));
    ASSERT_TRUE(c) << "the first element of a repeated id wins";
    EXPECT_EQ(c->title, "Title");
    EXPECT_EQ(c->GetOptions(), (std::vector<std::string>{"o1", "o2"}));  // missing and wrong kinds skipped
    EXPECT_EQ(c->allOptions[0]->node->LinkedID(), "d00001");
    EXPECT_EQ(c->allOptions[1]->node->LinkedID(), "");  // a link to nothing stays open
    auto* r = dynamic_cast<StoryRewardSlate*>(ed->GetSlate("r00001"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->goldSlot->CurrentValue(), 5);  // 2.9 is 2, then the later gold wins
    EXPECT_EQ(r->gemSlot->CurrentValue(), 4);
    EXPECT_EQ(r->uniqueReward->GetText(), "crown");
    auto* d = dynamic_cast<StoryRandSlate*>(ed->GetSlate("d00001"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->allOptions[0]->CurrentValue(), 3);
    EXPECT_EQ(d->allOptions[0]->node->LinkedID(), "r00001");
    auto* lone = dynamic_cast<StoryChoiceSlate*>(ed->GetSlate("c00002"));
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->ActiveOptions(), 1);  // a choice with none shows one fresh row
    EXPECT_EQ(ed->entryNode->LinkedID(), "c00001");
    EXPECT_EQ(ed->nameInput->GetText(), "Loaded");
    // Ids read are used: a new element never takes one.
    for (const char* id : {"c00001", "o1", "o2", "d00001", "w1", "r00001", "c00002"})
        EXPECT_TRUE(ed->usedIDs.count(id));
}

// Nine options are more than a choice has rows. The rows are filled in the order of the list and
// the rest is left out, so the last row holds the option at the index of the last row. The test
// relies on there being no more than nine rows, since it uses their number as an index into the
// ids.
TEST_F(EditorLoading, AChoiceWithMoreOptionsThanRowsKeepsTheFirst) {
    Story s;
    std::vector<std::string> ids;
    std::vector<std::shared_ptr<StoryElement>> els;
    for (int i = 0; i < 9; ++i) ids.push_back("o" + std::to_string(i));
    els.push_back(std::make_shared<ChoiceElement>("c1", "", "", ids));
    for (const auto& id : ids) els.push_back(Option(id, id, ""));
    s.storyElements = els;
    ed->LoadStory(s);
    auto* c = dynamic_cast<StoryChoiceSlate*>(ed->GetSlate("c1"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ActiveOptions(), static_cast<int>(c->allOptions.size()));
    EXPECT_EQ(c->GetOptions().back(), ids[c->allOptions.size() - 1]);
}

class EditorAutosave : public EditorFixture {};

// Compares whole JSON texts, so a lost title, line break, link, amount or position would show up.
// The text is taken before quitting, and must match both the file and what a new screen gathers
// after reading that file.
TEST_F(EditorAutosave, QuittingWritesTheStoryAndTheNextStartReadsItBack) {
    auto* c = Spawn<StoryChoiceSlate>(SlateKind::Choice, {0, 0});
    auto* r = Spawn<StoryRewardSlate>(SlateKind::Reward, {700, 100});
    c->SetTitle("A title");
    c->SetBodyText("A body\nof two lines");
    c->allOptions[0]->node->SetupConnection(r);
    ed->entryNode->SetupConnection(c);
    r->goldSlot->SetValue(12);
    const std::string before = WriteStoryJson(ed->GatherStory());
    Quit();
    const std::string file = ReadAll(AutosavePath());
    EXPECT_EQ(file, before);  // indented
    // Opening destroys the old driver and its slates, so c and r can't be used after it; only the
    // copied id can find the slate again.
    const std::string id = c->id;
    Open();
    EXPECT_EQ(WriteStoryJson(ed->GatherStory()), before);
    EXPECT_NE(ed->GetSlate(id), nullptr);
}

TEST_F(EditorAutosave, QuittingWithAnEmptyCanvasLeavesAnEarlierAutosaveUntouched) {
    Spawn<StoryExitSlate>(SlateKind::Exit, {0, 0});
    Quit();
    const std::string earlier = ReadAll(AutosavePath());
    // A missing file also reads as empty text. Without this check the comparison at the end could
    // pass with no autosave at all.
    ASSERT_FALSE(earlier.empty());
    Open();
    // Clears the canvas only. The autosave still holds the exit slate, and quitting now must not
    // replace it with an empty story.
    ed->New();
    driver->Step(1);
    Quit();
    EXPECT_EQ(ReadAll(AutosavePath()), earlier);
}

TEST_F(EditorAutosave, AnUnreadableAutosaveIsKeptAsideAndNeverOverwritten) {
    const std::string garbage = "{ this is the author's work, damaged";
    driver.reset();
    // The damaged file has to be in place before the screen opens, since the autosave is read at
    // the start.
    WriteAll(AutosavePath(), garbage);
    Open();
    EXPECT_TRUE(ed->Slates().empty());
    EXPECT_EQ(ed->nameInput->GetText(), "Untitled");
    const std::string kept = AutosavePath() + ".unreadable-1";
    EXPECT_EQ(ReadAll(kept), garbage);
    // The file was moved, not copied. That leaves the autosave's own path free, so the next quit
    // can write there without touching the author's damaged text.
    EXPECT_FALSE(PathExists(AutosavePath()));
    Spawn<StoryExitSlate>(SlateKind::Exit, {0, 0});
    Quit();
    EXPECT_EQ(ReadAll(kept), garbage);
    Story read;
    std::string error;
    EXPECT_TRUE(ReadStoryJson(ReadAll(AutosavePath()), read, error)) << error;
}

TEST_F(EditorAutosave, ALeftoverTemporaryFileNeverReplacesTheStory) {
    Spawn<StoryExitSlate>(SlateKind::Exit, {0, 0});
    Quit();
    const std::string good = ReadAll(AutosavePath());
    // What a writer killed before its rename leaves: a whole or a partial temporary file.
    const std::string leftover = AutosavePath() + ".tmp-999999-1";
    WriteAll(leftover, "{\"half\": ");
    Open();
    // The slate comes from the autosave; the half-written file beside it is never taken for a
    // story, even though it lies in the same folder.
    EXPECT_EQ(ed->Slates().size(), 1u);
    EXPECT_EQ(ReadAll(AutosavePath()), good);
    EXPECT_FALSE(PathExists(leftover)) << "the dead writer's file is cleared";
}

TEST_F(EditorAutosave, AKillDuringTheWriteLosesOnlyTheEditsSinceTheLastSave) {
    Spawn<StoryExitSlate>(SlateKind::Exit, {0, 0});
    Quit();
    const std::string previous = ReadAll(AutosavePath());
    Spawn<StoryExitSlate>(SlateKind::Exit, {600, 0});
    const std::string next = WriteStoryJson(ed->GatherStory());
    // The child is a copy of this process and works on the same folder. It must never return into
    // the test, because its teardown would delete the files the parent is about to check; so it
    // ends either by the signal or by _exit, which skips all cleanup.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The editor dies with its new autosave written but not yet in place.
        std::string error;
        // The last argument runs inside the write, after the new text is on disk and before it
        // takes the autosave's name. SIGKILL can't be caught, so nothing in the child gets to tidy
        // up.
        WriteFileAtomic(AutosavePath(), next, error, [] { ::raise(SIGKILL); });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Proves that the child died by a signal. Had the write finished without calling the function,
    // the child would have exited normally, and the checks below would say nothing about an
    // interrupted write.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadAll(AutosavePath()), previous);
    Open();  // the next start reads the previous save
    // One slate, not two: the second was only in the text that never came into place.
    EXPECT_EQ(ed->Slates().size(), 1u);
}

class EditorFiles : public EditorFixture {};

// Letters become lower case; digits and hyphens stay; a run of spaces and underscores becomes one
// underscore, with none left at the end; everything else is dropped byte by byte, so both bytes of
// the accented letter go. If nothing is left, the name is "untitled". The length limit applies to
// the part before ".json".
TEST_F(EditorFiles, AStoryNameBecomesASafeFileNameInsideTheFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"A Knock at the Roots", "a_knock_at_the_roots.json"},
        {"The Hunter's Picnic", "the_hunters_picnic.json"},
        {"../../etc/passwd", "etcpasswd.json"},
        {"/tmp/x", "tmpx.json"},
        {"..", "untitled.json"},
        {"", "untitled.json"},
        {"   ", "untitled.json"},
        {"C:\\Windows\\evil", "cwindowsevil.json"},
        {"caf\xC3\xA9 du monde", "caf_du_monde.json"},
        {"two  spaces__and_more", "two_spaces_and_more.json"},
        {"trailing ", "trailing.json"},
        {"story-2 final", "story-2_final.json"},
        {std::string(200, 'x'), std::string(kMaxStoryFileStem, 'x') + ".json"},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StoryFileName(name), file);
        const std::filesystem::path p = StoryFilePath("/stories", name);
        // With the slashes and dots dropped, no name can add a folder or step up out of the one
        // given.
        EXPECT_EQ(p.parent_path(), "/stories");
    }
}

// While the question is open nothing has been written, and closing it counts as no. Only a yes
// replaces the file, and from then on the path belongs to this canvas.
TEST_F(EditorFiles, SavingReplacesAnotherStoryOnlyAfterAQuestion) {
    auto* x = Spawn<StoryExitSlate>(SlateKind::Exit, {0, 0});
    ed->entryNode->SetupConnection(x);
    ed->nameInput->SetText("Same Name");
    const std::string path = (root / "stories" / "same_name.json").string();
    WriteAll(path, "someone else's story");
    driver->Step(1);
    ed->Save();
    ASSERT_TRUE(ed->DialogOpen());
    EXPECT_EQ(ReadAll(path), "someone else's story");
    ed->CloseDialog();
    EXPECT_EQ(ReadAll(path), "someone else's story");
    ed->Save();
    ed->AnswerYes();
    Story read;
    std::string error;
    ASSERT_TRUE(ReadStoryJson(ReadAll(path), read, error)) << error;
    EXPECT_EQ(read.storyName, "Same Name");
    // Now it is this canvas's own file: saving again asks nothing.
    ed->Save();
    EXPECT_FALSE(ed->DialogOpen());
}

TEST_F(EditorFiles, OpenTakesOnlyAFileOfTheFolder) {
    // The file is a real, readable story one level above the stories folder. Its refusal must
    // therefore come from the path, not from a file that is missing or damaged.
    WriteAll((root / "outside.json").string(), WriteStoryJson(Story{}));
    for (const char* bad : {"../outside.json", "/etc/passwd", "..", ""}) EXPECT_FALSE(ed->Open(bad)) << bad;
    EXPECT_FALSE(ed->Open("missing.json"));
}

// The shipped files were written by hand: whole numbers where the game's writer puts "0.0", and a
// last line break. So a story saved by the editor is the writer's form of the very same story
// (every element, order, id, text, weight, reward and position), and from then on it opens and
// saves back byte for byte.
TEST_F(EditorFiles, EveryShippedStoryOpensAndSavesBackTheSameStory) {
    const std::filesystem::path shipped = std::filesystem::path(LAIRKEEP_CONTENT_DIR) / "stories";
    const std::vector<std::string> files = ListStoryFiles(shipped.string());
    // An empty folder would let the loop below pass without checking a single story.
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string original = ReadAll((shipped / name).string());
        Story read;
        std::string error;
        ASSERT_TRUE(ReadStoryJson(original, read, error)) << error;
        // The story is copied into the test's own folder, so that saving never writes over the
        // shipped file.
        WriteAll((root / "stories" / name).string(), original);
        ASSERT_TRUE(ed->Open(name));
        driver->Step(2);
        EXPECT_EQ(ed->FaultCount(), 0);
        // The path for saving is made from the story's name, not from the file that was opened. If
        // the two differed, saving would leave the opened file as it was and write a second one.
        EXPECT_EQ(std::filesystem::path(ed->SavePath()).filename().string(), name)
            << "its name gives its file";
        ASSERT_TRUE(ed->SaveNamed());
        const std::string saved = ReadAll(ed->SavePath());
        // Compared with the writer's form of the story read, not with the original text, whose
        // layout may differ.
        EXPECT_EQ(saved, WriteStoryJson(read));
        ASSERT_TRUE(ed->Open(name));
        driver->Step(2);
        ASSERT_TRUE(ed->SaveNamed());
        // The second round starts from the writer's own form, so here the bytes themselves must
        // stay the same.
        EXPECT_EQ(ReadAll(ed->SavePath()), saved);
    }
}

class EditorCamera : public EditorFixture {};

// A scroll s takes s times the size divided by 1.5 off the size: for 128 and 0.1 that is 8.533,
// leaving 119.467. Since the step grows with the size, the result is held between the two limits,
// and 50 full steps either way must end exactly on them. No scroll leaves the size as it is.
TEST_F(EditorCamera, TheWheelZoomsByAThirdOfTheSizeWithinLimits) {
    EXPECT_NEAR(CameraConstroller::ZoomAfterScroll(128, 0.1f), 128 - 0.1f * 128 / 1.5f, 1e-3);
    EXPECT_NEAR(CameraConstroller::ZoomAfterScroll(128, 0.1f), 119.4667f, 1e-3);
    float z = 128;
    for (int i = 0; i < 50; ++i) z = CameraConstroller::ZoomAfterScroll(z, 1);
    EXPECT_EQ(z, CameraConstroller::kMinSize);
    for (int i = 0; i < 50; ++i) z = CameraConstroller::ZoomAfterScroll(z, -1);
    EXPECT_EQ(z, CameraConstroller::kMaxSize);
    EXPECT_EQ(CameraConstroller::ZoomAfterScroll(200, 0), 200);
}

// The second and third arguments are half the width and half the height of the view, and the
// canvas is centred on 0. Across, the bounds are 500 - 100 = 400 either way, and up and down 400 -
// 100 = 300, so {900, -900} becomes {400, -300}.
TEST_F(EditorCamera, ClampingKeepsTheViewOnTheCanvasAndTakesTheLowerBoundWhenTheyCross) {
    const Vec2 canvas{1000, 800};
    EXPECT_EQ(CameraConstroller::Clamp({0, 0}, 100, 100, canvas).x, 0);
    EXPECT_EQ(CameraConstroller::Clamp({900, -900}, 100, 100, canvas).x, 400);
    EXPECT_EQ(CameraConstroller::Clamp({900, -900}, 100, 100, canvas).y, -300);
    // A view wider than the canvas: the bounds cross (lower 600 - 500 = 100, upper -100); below
    // the lower bound a value becomes it, otherwise it becomes the upper one.
    EXPECT_EQ(CameraConstroller::Clamp({0, 0}, 600, 100, canvas).x, 100);
    EXPECT_EQ(CameraConstroller::Clamp({-300, 0}, 600, 100, canvas).x, 100);
    // 100 is the lower bound itself and so not below it; it is then above the upper bound and
    // becomes -100.
    EXPECT_EQ(CameraConstroller::Clamp({100, 0}, 600, 100, canvas).x, -100);
    EXPECT_EQ(CameraConstroller::Clamp({250, 0}, 600, 100, canvas).x, -100);
}

class EditorFaults : public EditorFixture {};

// Starts from a story without faults, so that the one fault found later must come from the link
// that is cleared. The unreached slate only dims: it adds nothing to the fault count.
TEST_F(EditorFaults, ADanglingRowIsListedItsNodeTurnsRedAndUnreachedSlatesDim) {
    auto* c = Spawn<StoryChoiceSlate>(SlateKind::Choice, {0, 0});
    auto* r = Spawn<StoryRewardSlate>(SlateKind::Reward, {700, 0});
    auto* lost = Spawn<StoryExitSlate>(SlateKind::Exit, {700, 600});
    c->allOptions[0]->buttonText->SetText("Run");
    c->allOptions[0]->node->SetupConnection(r);
    c->allOptions[1]->node->SetupConnection(r);
    ed->entryNode->SetupConnection(c);
    // Reports the edits by hand, as links set directly on the nodes may not do so; the frame after
    // it gives the editor the chance to check the story before the faults are read.
    ed->Changed();
    driver->Step(1);
    EXPECT_EQ(ed->FaultCount(), 0);
    EXPECT_LT(lost->group->alpha, 1.0f) << "no path reaches it";
    EXPECT_EQ(r->group->alpha, 1.0f);
    c->allOptions[0]->node->ClearConnection();
    ed->Changed();
    driver->Step(1);
    // Asserted, since the first fault is read by index below.
    ASSERT_EQ(ed->FaultCount(), 1);
    const EditorFault& f = ed->Faults()[0];
    EXPECT_EQ(f.slateId, c->id);
    EXPECT_EQ(f.rowId, c->allOptions[0]->id);
    EXPECT_NE(f.message.find("Option 'Run' of"), std::string::npos) << f.message;
    EXPECT_NE(f.message.find("leads nowhere"), std::string::npos) << f.message;
    EXPECT_TRUE(c->Faulty());
    EXPECT_TRUE(c->badge->GetNode().ActiveSelf());
    EXPECT_TRUE(c->allOptions[0]->node->connectorWire != nullptr);
    EXPECT_EQ(c->allOptions[0]->node->dot->color, Color::RGB(0xe2493f));
    // The fault belongs to one row, so the other row's node must keep its normal colour even
    // though the slate as a whole is marked.
    EXPECT_NE(c->allOptions[1]->node->dot->color, Color::RGB(0xe2493f));
    EXPECT_TRUE(ed->faultLines[0]->GetNode().ActiveSelf());
    // Clicking the fault brings its slate to the middle of the view.
    ed->camera->CentreOn({5000, 3000});
    ed->FocusFault(0);
    // The slate's position lies on the middle of one of its level edges, so half its height is
    // added to reach its centre. The view was sent far away first, so arriving at 960, 540 can
    // only be the work of FocusFault.
    const Vec2 mid = ed->WorldToScreen(c->GetNode().position + Vec2{0, c->GetNode().size.y / 2});
    EXPECT_NEAR(mid.x, 960, 1);
    EXPECT_NEAR(mid.y, 540, 1);
}

TEST_F(EditorFaults, TheStartMustLeadSomewhere) {
    Spawn<StoryExitSlate>(SlateKind::Exit, {0, 0});
    ed->Changed();
    driver->Step(1);
    // Only a lower bound, as other faults may be listed too. The one about the start has to come
    // first, and its slate id is empty because the start is no slate.
    ASSERT_GE(ed->FaultCount(), 1);
    EXPECT_EQ(ed->Faults()[0].slateId, "");
    EXPECT_NE(ed->Faults()[0].message.find("Start"), std::string::npos);
}

class EditorUndo : public EditorFixture {};

// Three edits make three steps: spawning the choice, adding its third row, and deleting it. Going
// back passes through the three-row, two-row and empty canvas, and a fourth undo has nothing left
// and returns false. Comparing the gathered JSON checks ids, rows and positions together.
TEST_F(EditorUndo, EveryEditUndoesAndRedoes) {
    const std::string empty = WriteStoryJson(ed->GatherStory());
    auto* c = Spawn<StoryChoiceSlate>(SlateKind::Choice, {0, 0});
    // The slate is deleted and built anew along the way, so c can't be used after the deletion.
    // The id must survive and find the restored slate.
    const std::string id = c->id;
    const std::string one = WriteStoryJson(ed->GatherStory());
    c->AddOption();
    driver->Step(1);
    const std::string three = WriteStoryJson(ed->GatherStory());
    c->Delete();
    driver->Step(1);
    EXPECT_TRUE(ed->Slates().empty());
    ASSERT_TRUE(ed->Undo());
    driver->Step(1);
    EXPECT_EQ(WriteStoryJson(ed->GatherStory()), three);
    ASSERT_TRUE(ed->Undo());
    driver->Step(1);
    EXPECT_EQ(WriteStoryJson(ed->GatherStory()), one);
    ASSERT_TRUE(ed->Undo());
    driver->Step(1);
    EXPECT_EQ(WriteStoryJson(ed->GatherStory()), empty);
    EXPECT_FALSE(ed->Undo());
    ASSERT_TRUE(ed->Redo());
    // Two steps forward from the empty canvas bring back the three-row choice; the deletion is
    // still waiting to be redone.
    ASSERT_TRUE(ed->Redo());
    driver->Step(1);
    EXPECT_EQ(WriteStoryJson(ed->GatherStory()), three);
    ASSERT_TRUE(ed->GetSlate(id));
    // A new edit after an undo drops what could be redone.
    ed->Undo();
    // After the undo just before, two steps could be redone: the added row and the deletion. They
    // belong to a history this new slate is not part of, so both must go.
    ed->SpawnSlate(SlateKind::Exit, {500, 500});
    driver->Step(1);
    EXPECT_EQ(ed->RedoDepth(), 0u);
}

}  // namespace lk
