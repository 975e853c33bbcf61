#include "app/RecordingFile.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

using Kind = InputSystem::RawKind;

Recording Sample() {
    Recording r;
    r.seed = 18446744073709551615ull;
    r.clock = "2027:1:5:10:0:0";
    r.bot = true;
    r.save = "{\"format\":\"lairkeep-save\"}\nwith a line break";
    r.prefs = "{}";
    r.summary = "{\"gold\":1}";
    r.frames = 400;
    auto input = [&r](int64_t frame, InputSystem::Raw raw) {
        RecordedEvent e;
        e.frame = frame;
        e.raw = std::move(raw);
        r.events.push_back(std::move(e));
    };
    input(1, {Kind::Move, {540.25f, 0.1f}, 0, 0, 0, {}});
    input(1, {Kind::Down, {540.25f, 0.1f}, 0, 0, 0, {}});
    input(2, {Kind::Up, {-3.5e-7f, 1919.99f}, 0, 2, 0, {}});
    input(3, {Kind::Scroll, {10, 20}, -1.3333334f, 0, 0, {}});
    input(4, {Kind::Key, {}, 0, 0x40000045, 3, {}});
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
    EXPECT_EQ(back.frames, 400);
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
    }
    EXPECT_EQ(WriteRecording(back), text);
}

TEST(RecordingFile, RefusesWhatIsNotAWholeRecordingOfOurs) {
    const std::string text = WriteRecording(Sample());
    std::string outOfOrder = text;
    outOfOrder.replace(outOfOrder.find("\n2 u "), 5, "\n9 u ");
    std::string newer = text;
    newer.replace(0, 20, "lairkeep-recording 2");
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
    };
    for (const Case& c : cases) {
        Recording r;
        std::string why;
        EXPECT_FALSE(ReadRecording(c.text, r, why)) << c.name;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
        EXPECT_TRUE(r.events.empty() && r.save.empty()) << c.name;
    }
}

}  // namespace
}  // namespace lk
