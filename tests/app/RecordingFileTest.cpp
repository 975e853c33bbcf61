/*
 * Checks that a recording of a run survives being written as text and read back, and that text
 * which is not a whole recording is refused with a reason. Sample builds one recording with events
 * of many kinds and awkward values. One test compares it field by field after a round trip, and
 * another damages its text in one way per case. A text of the first format, written out by hand,
 * checks that old recordings still read and come out in the present format.
 */
#include "app/RecordingFile.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

using Kind = InputSystem::RawKind;

Recording Sample() {
    Recording r;
    // The largest 64-bit seed. Passing through a double would round it to 2^64, so it shows
    // whether the number is kept whole.
    r.seed = 18446744073709551615ull;
    r.clock = "2027:1:5:10:0:0";
    r.bot = true;
    // The line break inside the save checks that a stored file is not taken to end at its first
    // line.
    r.save = "{\"format\":\"lairkeep-save\"}\nwith a line break";
    r.prefs = "{}";
    r.summary = "{\"gold\":1}";
    r.frames = 400;
    r.showFrom = 100;
    // Events are added in rising frame order, and a frame may repeat; the reader refuses a
    // recording whose frames go backwards.
    auto input = [&r](int64_t frame, InputSystem::Raw raw) {
        RecordedEvent e;
        e.frame = frame;
        e.raw = std::move(raw);
        r.events.push_back(std::move(e));
    };
    // 540.25 is exact in binary but 0.1 is not, so the second number comes back the same only if
    // enough digits are written.
    input(1, {Kind::Move, {540.25f, 0.1f}, 0, 0, 0, {}});
    input(1, {Kind::Down, {540.25f, 0.1f}, 0, 0, 0, {}});
    // A tiny negative number, which may be written with an exponent.
    input(2, {Kind::Up, {-3.5e-7f, 1919.99f}, 0, 2, 0, {}});
    input(3, {Kind::Scroll, {10, 20}, -1.3333334f, 0, 0, {}});
    input(4, {Kind::Key, {}, 0, 0x40000045, 3, {}});
    // Typed text with a letter outside ASCII, a space, a line break and angle brackets, which has
    // to come back as one event.
    input(5, {Kind::Text, {}, 0, 0, 0, "é \n<b>"});
    input(5, {Kind::Back, {}, 0, 0, 0, {}});
    input(6, {Kind::Touches, {}, 0, 2, 0, {}});
    RecordedEvent pause;
    pause.kind = RecordedEvent::Kind::Pause;
    pause.frame = 7;
    pause.paused = true;
    r.events.push_back(pause);
    RecordedEvent clock;
    clock.kind = RecordedEvent::Kind::Clock;
    clock.frame = 61;
    clock.clock = "2027:1:5:10:0:1";
    r.events.push_back(clock);
    RecordedEvent check;
    check.kind = RecordedEvent::Kind::Check;
    check.frame = 61;
    check.check = 0xdeadbeef;
    r.events.push_back(check);
    // What the device answered: an alert closed without a press, a paste with line breaks and
    // spaces, the network gone, a window made smaller, its focus lost.
    auto answer = [&r](RecordedEvent::Kind kind, int64_t frame) -> RecordedEvent& {
        // The reference is good only until the next event is added, as the vector may then move.
        // Each call below therefore sets its field in the same statement.
        RecordedEvent& e = r.events.emplace_back();
        e.kind = kind;
        e.frame = frame;
        return e;
    };
    answer(RecordedEvent::Kind::Alert, 62).answer = -2;
    // An alert carries two values, so the second is set through back(), which is still the event
    // just added.
    r.events.back().text = "Welcome";
    answer(RecordedEvent::Kind::Paste, 62).text = "lairkeep-save:1:12:ab12:\nxyz :end\n";
    answer(RecordedEvent::Kind::Network, 63).on = false;
    answer(RecordedEvent::Kind::Screen, 63).width = 400;
    r.events.back().height = 700;
    answer(RecordedEvent::Kind::Focus, 64).on = false;
    // An empty paste is still an answer and has to come back as an event of its own.
    answer(RecordedEvent::Kind::Paste, 65).text = "";
    r.services = "{\"developerKey\": \"k\"}";
    r.notifications = "{}";
    r.saveProblem = "Read-only file system";
    return r;
}

TEST(RecordingFile, ReadsBackEveryEventExactly) {
    const Recording r = Sample();
    const std::string text = WriteRecording(r);
    Recording back;
    std::string why;
    ASSERT_TRUE(ReadRecording(text, back, why)) << why;
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.clock, r.clock);
    EXPECT_TRUE(back.bot);
    EXPECT_EQ(back.save, r.save);
    EXPECT_EQ(back.summary, r.summary);
    EXPECT_EQ(back.services, r.services);
    EXPECT_EQ(back.notifications, r.notifications);
    EXPECT_EQ(back.saveProblem, r.saveProblem);
    EXPECT_EQ(back.frames, 400);
    EXPECT_EQ(back.showFrom, 100);
    // The loop below indexes both lists by the length of the first, so the test must stop here if
    // the lengths differ.
    ASSERT_EQ(back.events.size(), r.events.size());
    for (size_t i = 0; i < r.events.size(); ++i) {
        const RecordedEvent &a = r.events[i], &b = back.events[i];
        EXPECT_EQ(a.frame, b.frame) << i;
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.raw.kind, b.raw.kind) << i;
        // Positions and amounts bit for bit: a replay must press exactly where the player did.
        EXPECT_EQ(a.raw.position.x, b.raw.position.x) << i;
        EXPECT_EQ(a.raw.position.y, b.raw.position.y) << i;
        EXPECT_EQ(a.raw.amount, b.raw.amount) << i;
        EXPECT_EQ(a.raw.key, b.raw.key) << i;
        EXPECT_EQ(a.raw.mods, b.raw.mods) << i;
        EXPECT_EQ(a.raw.text, b.raw.text) << i;
        EXPECT_EQ(a.paused, b.paused) << i;
        EXPECT_EQ(a.clock, b.clock) << i;
        EXPECT_EQ(a.check, b.check) << i;
        EXPECT_EQ(a.answer, b.answer) << i;
        EXPECT_EQ(a.text, b.text) << i;
        EXPECT_EQ(a.on, b.on) << i;
        EXPECT_EQ(a.width, b.width) << i;
        EXPECT_EQ(a.height, b.height) << i;
    }
    // Writing the copy again must give the same text. This also catches a field the reader drops
    // that has no check above, such as prefs.
    EXPECT_EQ(WriteRecording(back), text);
}

// A recording of the first format (before the device's answers were kept) still reads: it has no
// services or notifications file, and its events are as they were.
TEST(RecordingFile, ReadsTheFirstFormat) {
    // The number after a file's name is the length of its content: save has 2 for {}, and an empty
    // file has 0 followed by a blank line.
    const std::string v1 =
        "lairkeep-recording 1\nseed 5\nclock 2027:1:5:10:0:0\nbot 0\nheadless 0\noffline 1\nnoConsent 1\n"
        "file save 2\n{}\nfile saveBackup 0\n\nfile prefs 0\n\nfile remoteConfig 0\n\n"
        "file summary 0\n\n1 m 10 20\n1 d 10 20 0\n61 h 0000abcd\nend 70\n";
    Recording r;
    std::string why;
    ASSERT_TRUE(ReadRecording(v1, r, why)) << why;
    EXPECT_EQ(r.seed, 5u);
    EXPECT_TRUE(r.offline);
    EXPECT_EQ(r.save, "{}");
    EXPECT_TRUE(r.services.empty() && r.notifications.empty() && r.saveProblem.empty());
    ASSERT_EQ(r.events.size(), 3u);
    // The check is written in hexadecimal, so 0000abcd reads as 0xabcd.
    EXPECT_EQ(r.events[2].check, 0xabcdu);
    EXPECT_EQ(r.frames, 70);
    // Written again, it is a recording of today's format.
    Recording again;
    ASSERT_TRUE(ReadRecording(WriteRecording(r), again, why)) << why;
    EXPECT_EQ(again.events.size(), 3u);
    // The device's answers are no part of the first format.
    std::string withAnswer = v1;
    // An alert's answer goes in just before the end line, at frame 62, after the last event at 61.
    // Its place is in order, so the refusal is for the kind of event.
    withAnswer.replace(withAnswer.find("end 70"), 6, "62 a 0 57\nend 70");
    EXPECT_FALSE(ReadRecording(withAnswer, r, why));
    EXPECT_NE(why.find("does not read"), std::string::npos) << why;
}

// Replaces the first match. If there is none, the test is marked failed, because the case would
// otherwise run on an undamaged recording; the guard also keeps replace from throwing on npos.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

TEST(RecordingFile, RefusesWhatIsNotAWholeRecordingOfOurs) {
    const std::string text = WriteRecording(Sample());
    std::string outOfOrder = text;
    // The frame of this event turns from 2 to 9 while the next stays at 3, so the frames run
    // backwards.
    outOfOrder.replace(outOfOrder.find("\n2 u "), 5, "\n9 u ");
    std::string newer = text;
    // The 20 characters are the 18 of lairkeep-recording, a space and one digit of the version.
    newer.replace(0, 20, "lairkeep-recording " + std::to_string(Recording::kVersion + 1));
    // Most rows with a bad event cut the text before its end line, then add the event and a new
    // end 400. Frame 70 lies after the last sample event, at 65, and before the end, so only the
    // event itself is wrong. showFrom 401 is one past the 400 frames, and the event at frame 0
    // shows that input starts at frame 1.
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "empty"},
        {"another file", "P6\n1 1\n255\n...", "not a Lairkeep recording"},
        {"newer", newer, "newer version"},
        {"cut short", text.substr(0, text.size() - 12), "cut short"},
        {"cut in a file", text.substr(0, text.find("with a line")), "cut short"},
        {"out of order", outOfOrder, "out of order"},
        {"bad event", text.substr(0, text.find("end ")) + "70 q 1 2\nend 400\n", "does not read"},
        {"bad number", text.substr(0, text.find("end ")) + "70 m 1 nan\nend 400\n", "does not read"},
        {"after the end", text + "1 b\n", "follows the end"},
        {"shown from past the end", Replaced(text, "showFrom 100", "showFrom 401"), "past its end"},
        {"no frame to show from", Replaced(text, "showFrom 100\n", ""), "shows the run from is missing"},
        {"no services file", text.substr(0, text.find("file services")), "\"services\" is missing"},
        {"alert past three buttons", text.substr(0, text.find("end ")) + "70 a 3 57\nend 400\n",
         "does not read"},
        {"alert title not hex", text.substr(0, text.find("end ")) + "70 a 0 zz\nend 400\n", "does not read"},
        {"paste not hex", text.substr(0, text.find("end ")) + "70 v 4\nend 400\n", "does not read"},
        {"window of no size", text.substr(0, text.find("end ")) + "70 z 0 700\nend 400\n", "does not read"},
        {"window past any screen", text.substr(0, text.find("end ")) + "70 z 400 999999\nend 400\n",
         "does not read"},
        {"focus neither", text.substr(0, text.find("end ")) + "70 f 2\nend 400\n", "does not read"},
        {"input at frame 0", text.substr(0, text.find("\n1 m ") + 1) + "0 b\nend 400\n", "out of order"},
    };
    for (const Case& c : cases) {
        Recording r;
        std::string why;
        EXPECT_FALSE(ReadRecording(c.text, r, why)) << c.name;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
        // A refusal must leave nothing half read in the recording, even when the fault comes last,
        // as with the line added after the end.
        EXPECT_TRUE(r.events.empty() && r.save.empty()) << c.name;
    }
}

}  // namespace
}  // namespace lk
