/*
 * Turns a Recording into text and reads such text back. WriteRecording puts out the parts in one
 * fixed order and ReadRecording expects them in that order, moving through the text with a Lines
 * cursor and splitting event lines with Words. The tables kLetters and kFiles serve both
 * directions; the other line forms are spelled out in both functions and have to change in both.
 * Reading is strict: the first thing that does not fit ends it, with a blank Recording and a
 * reason.
 */
#include "app/RecordingFile.h"

#include "engine/core/Parse.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Device.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace lk {

namespace {

using Kind = InputSystem::RawKind;

// The letter of each kind of input on its line.
constexpr struct {
    // ReadRecording tries p, c, h, a, v, r, f and z as other events before it looks here, so a new
    // input letter must differ from those as well as from the ones in this table.
    Kind kind;
    char letter;
} kLetters[] = {{Kind::Down, 'd'},    {Kind::Move, 'm'},  {Kind::Up, 'u'},   {Kind::Back, 'b'},
                {Kind::Scroll, 's'},  {Kind::Key, 'k'},   {Kind::Text, 't'}, {Kind::Editing, 'e'},
                {Kind::Touches, 'n'}, {Kind::Middle, 'w'}};

void AddFloat(std::string& out, float v) {
    char buf[32];
    auto r = FloatToChars(buf, buf + sizeof buf, v);
    out += ' ';
    out.append(buf, r.ptr);
}

void AddInt(std::string& out, int64_t v) {
    out += ' ';
    out += std::to_string(v);
}

// Two digits a byte keep a text one word on its line, even with spaces or line breaks in it: "a b"
// becomes 612062. The bytes are walked as unsigned char, because a negative char shifted right
// would index before the digits.
std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// An empty word gives an empty text. Checking where from_chars stopped catches a pair such as
// "4g", of which it reads just the 4. After a false return `out` may hold the first bytes;
// ReadRecording then drops the whole recording.
bool FromHex(std::string_view s, std::string& out) {
    if (s.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        unsigned v = 0;
        auto r = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + i + 2) return false;
        out += static_cast<char>(v);
    }
    return true;
}

// Reads a text one line at a time, and runs of bytes of a given length.
class Lines {
  public:
    // Keeps a reference, and the views from Next point into the same string, so the text must
    // outlive both.
    explicit Lines(const std::string& text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (at_ >= text_.size()) return false;
        const size_t nl = text_.find('\n', at_);
        if (nl == std::string::npos) return false;  // every line of ours ends in a line break
        line = std::string_view(text_).substr(at_, nl - at_);
        at_ = nl + 1;
        return true;
    }
    // Takes a file by its byte count, so line breaks inside it do not end it. The line break that
    // WriteRecording adds must come right after the counted bytes, or the count does not match the
    // content.
    bool Bytes(size_t n, std::string& out) {
        if (text_.size() - at_ < n + 1 || text_[at_ + n] != '\n') return false;
        out = text_.substr(at_, n);
        at_ += n + 1;
        return true;
    }
    bool AtEnd() const { return at_ == text_.size(); }

  private:
    const std::string& text_;
    size_t at_ = 0;
};

// Splits a line at single spaces.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    // Runs once more when `at` has reached the end, to take the empty word after a trailing space.
    // Empty texts need it: "5 t " gives "5", "t" and "", so ReadInput finds the one word it asks
    // for.
    while (at <= line.size()) {
        const size_t sp = line.find(' ', at);
        const size_t end = sp == std::string_view::npos ? line.size() : sp;
        out.push_back(line.substr(at, end - at));
        if (sp == std::string_view::npos) break;
        at = sp + 1;
    }
    return out;
}

// The number must fill the whole word: "12x" fails because reading stops before the x, and a value
// too large for T fails through the error code. A minus sign reads for a signed T and is refused
// for an unsigned one, such as the seed's.
template <class T>
bool Whole(std::string_view s, T& out) {
    if (s.empty() || s[0] == '+') return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool Real(std::string_view s, float& out) {
    return ParseFloat(s, out);
}

bool ReadInput(const std::vector<std::string_view>& w, InputSystem::Raw& raw) {
    const char letter = w[1].size() == 1 ? w[1][0] : '?';
    bool known = false;
    for (const auto& l : kLetters)
        if (l.letter == letter) raw.kind = l.kind, known = true;
    if (!known) return false;
    // ReadRecording has checked that there are at least two words; with fewer, this unsigned
    // subtraction would wrap round.
    const size_t n = w.size() - 2;  // the words after the frame and the letter
    switch (raw.kind) {
        case Kind::Down:
        case Kind::Up:
            return n == 3 && Real(w[2], raw.position.x) && Real(w[3], raw.position.y) && Whole(w[4], raw.key);
        case Kind::Move:
            return n == 2 && Real(w[2], raw.position.x) && Real(w[3], raw.position.y);
        case Kind::Scroll:
            return n == 3 && Real(w[2], raw.position.x) && Real(w[3], raw.position.y) &&
                   Real(w[4], raw.amount);
        case Kind::Key:
            return n == 2 && Whole(w[2], raw.key) && Whole(w[3], raw.mods);
        case Kind::Text:
        case Kind::Editing:
            return n == 1 && FromHex(w[2], raw.text);
        case Kind::Touches:
            return n == 1 && Whole(w[2], raw.key);
        case Kind::Back:
        case Kind::Middle:
            return n == 0;
    }
    return false;
}

// The files a recording carries, in the order they stand, with the format that brought each in.
struct RecordedFile {
    const char* name;
    std::string Recording::*field;
    int since;
};
// The order of the rows is part of the format, since ReadRecording asks for each file by name in
// turn. A version 1 text goes straight from remoteConfig to summary, as the rows between have
// `since` 2. Moving a row, or adding one with an old `since`, would make existing recordings
// unreadable.
constexpr RecordedFile kFiles[] = {
    {"save", &Recording::save, 1},
    {"saveBackup", &Recording::saveBackup, 1},
    {"prefs", &Recording::prefs, 1},
    {"remoteConfig", &Recording::remoteConfig, 1},
    {"services", &Recording::services, 2},
    {"notifications", &Recording::notifications, 2},
    {"saveProblem", &Recording::saveProblem, 2},
    {"summary", &Recording::summary, 1},
};

// The largest alert answer and window side a recording may hold: three buttons, and a side no
// screen has.
constexpr int kMaxAnswer = 2;
constexpr int kMaxSide = 1 << 16;

}  // namespace

// Puts out the current kVersion whatever format the recording was read from, so a version 1
// recording written again gains showFrom and the later files. Events go out as they stand in the
// vector: their frames must not fall, or ReadRecording refuses the text.
std::string WriteRecording(const Recording& r) {
    std::string out = std::string(Recording::kMagic) + " " + std::to_string(Recording::kVersion) + "\n";
    out += "seed " + std::to_string(r.seed) + "\n";
    out += "clock " + r.clock + "\n";
    out += std::string("bot ") + (r.bot ? "1" : "0") + "\n";
    out += std::string("headless ") + (r.headless ? "1" : "0") + "\n";
    out += std::string("offline ") + (r.offline ? "1" : "0") + "\n";
    out += std::string("noConsent ") + (r.noConsent ? "1" : "0") + "\n";
    out += "showFrom " + std::to_string(r.showFrom) + "\n";
    // The count leaves out the line break added after the bytes. An empty file still gets its
    // count of 0 and an empty line, so the reader finds each file in its place.
    auto file = [&out](const char* name, const std::string& bytes) {
        out += std::string("file ") + name + " " + std::to_string(bytes.size()) + "\n";
        out += bytes;
        out += '\n';
    };
    for (const RecordedFile& f : kFiles) file(f.name, r.*f.field);
    std::string line;
    for (const RecordedEvent& e : r.events) {
        line = std::to_string(e.frame);
        switch (e.kind) {
            case RecordedEvent::Kind::Input: {
                // No row of kLetters has '?', so a kind missing there gives a line that ReadInput
                // refuses. A new input kind needs a row there, a case in the switch below and one
                // in ReadInput.
                char letter = '?';
                for (const auto& l : kLetters)
                    if (l.kind == e.raw.kind) letter = l.letter;
                line += ' ';
                line += letter;
                const auto& raw = e.raw;
                switch (raw.kind) {
                    case Kind::Down:
                    case Kind::Up:
                        AddFloat(line, raw.position.x), AddFloat(line, raw.position.y), AddInt(line, raw.key);
                        break;
                    case Kind::Move:
                        AddFloat(line, raw.position.x), AddFloat(line, raw.position.y);
                        break;
                    case Kind::Scroll:
                        AddFloat(line, raw.position.x), AddFloat(line, raw.position.y);
                        AddFloat(line, raw.amount);
                        break;
                    case Kind::Key:
                        AddInt(line, raw.key), AddInt(line, raw.mods);
                        break;
                    case Kind::Text:
                    case Kind::Editing:
                        line += ' ' + Hex(raw.text);
                        break;
                    case Kind::Touches:
                        AddInt(line, raw.key);
                        break;
                    case Kind::Back:
                    case Kind::Middle:
                        break;
                }
                break;
            }
            case RecordedEvent::Kind::Pause:
                line += e.paused ? " p 1" : " p 0";
                break;
            case RecordedEvent::Kind::Clock:
                line += " c " + e.clock;
                break;
            case RecordedEvent::Kind::Check: {
                // Exactly enough: a space, the h, a space, eight digits and the terminator make
                // 12. The leading zeros matter, since the reader asks for eight digits: 0x1f goes
                // out as 0000001f.
                char hex[12];
                std::snprintf(hex, sizeof hex, " h %08x", static_cast<unsigned>(e.check));
                line += hex;
                break;
            }
            case RecordedEvent::Kind::Alert:
                // The title goes as hex to stay one word: answer 1 to an alert titled OK in frame
                // 7 is "7 a 1 4f4b".
                line += " a";
                AddInt(line, e.answer);
                line += ' ' + Hex(e.text);
                break;
            case RecordedEvent::Kind::Paste:
                line += " v " + Hex(e.text);
                break;
            case RecordedEvent::Kind::Network:
                line += e.on ? " r 1" : " r 0";
                break;
            case RecordedEvent::Kind::Screen:
                line += " z";
                AddInt(line, e.width), AddInt(line, e.height);
                break;
            case RecordedEvent::Kind::Focus:
                line += e.on ? " f 1" : " f 0";
                break;
        }
        out += line;
        out += '\n';
    }
    out += "end " + std::to_string(r.frames) + "\n";
    return out;
}

// Clears `out` at the start and again on failure, so no caller is left with half a recording. The
// end line is the one way to a true return.
bool ReadRecording(const std::string& text, Recording& out, std::string& why) {
    out = Recording{};
    if (text.size() > Recording::kMaxBytes) {
        why = "the file is too large to be a recording";
        return false;
    }
    Lines lines(text);
    std::string_view line;
    auto fail = [&why, &out](const std::string& what) {
        why = what;
        out = Recording{};
        return false;
    };
    if (!lines.Next(line)) return fail("the file is empty or not a recording");
    int version = 0;
    {
        auto w = Words(line);
        if (w.size() != 2 || w[0] != Recording::kMagic) return fail("this is not a Lairkeep recording");
        if (!Whole(w[1], version) || version < 1) return fail("the recording's version is not readable");
        if (version > Recording::kVersion)
            return fail("the recording comes from a newer version of Lairkeep (format " +
                        std::to_string(version) + ")");
    }
    // Uses up a line even when its key is wrong, so the fields have to come in the written order.
    // `value` points into the text and may be empty; the callers check its form.
    auto keyed = [&](const char* key, std::string_view& value) {
        if (!lines.Next(line)) return false;
        const std::string lead = std::string(key) + " ";
        if (line.substr(0, lead.size()) != lead) return false;
        value = line.substr(lead.size());
        return true;
    };
    auto flag = [&](const char* key, bool& value) {
        std::string_view v;
        if (!keyed(key, v) || (v != "0" && v != "1")) return false;
        value = v == "1";
        return true;
    };
    std::string_view v;
    if (!keyed("seed", v) || !Whole(v, out.seed) || out.seed == 0)
        return fail("the seed is missing or not a number");
    if (!keyed("clock", v)) return fail("the start clock is missing");
    out.clock = std::string(v);
    // Parsed just to test it, as the text is what is kept. The replay parses it again without
    // checking the result and relies on this test.
    DateTime start;
    if (!DateTime::FromText(out.clock, start)) return fail("the start clock is not a date-time");
    if (!flag("bot", out.bot) || !flag("headless", out.headless) || !flag("offline", out.offline) ||
        !flag("noConsent", out.noConsent))
        return fail("a setting of the run is missing");
    // Version 1 has no such line, so showFrom stays 0 and the run is shown from its start. The
    // upper limit is tested at the end line, where the frame count becomes known.
    if (version >= 2 && (!keyed("showFrom", v) || !Whole(v, out.showFrom) || out.showFrom < 0))
        return fail("the frame a window shows the run from is missing");
    for (const RecordedFile& f : kFiles) {
        if (version < f.since) continue;  // an older recording has no such file: it stays empty
        const std::string lead = std::string("file ") + f.name;
        size_t size = 0;
        if (!keyed(lead.c_str(), v) || !Whole(v, size) || !lines.Bytes(size, out.*f.field))
            return fail(std::string("the recorded file \"") + f.name + "\" is missing or cut short");
    }
    // The frame of the latest event: the next may share it but not go below it. After an event in
    // frame 120 an end line of 120 is accepted and 119 refused; the start at 0 refuses a negative
    // count too.
    int64_t last = 0;
    for (;;) {
        if (!lines.Next(line)) return fail("the recording is cut short (no end line)");
        auto w = Words(line);
        if (w.size() == 2 && w[0] == "end") {
            if (!Whole(w[1], out.frames) || out.frames < last)
                return fail("the end line's frame count is wrong");
            if (out.showFrom > out.frames) return fail("the run is shown from past its end");
            if (!lines.AtEnd()) return fail("something follows the end of the recording");
            return true;
        }
        RecordedEvent e;
        // An answer may come at frame 0, while the game is being built.
        const bool answer = w.size() >= 2 && (w[1] == "a" || w[1] == "v");
        // "0 v 4142" passes and "0 p 1" does not. The reason quotes at most 80 characters of the
        // line.
        if (w.size() < 2 || !Whole(w[0], e.frame) || e.frame < last || e.frame < (answer ? 0 : 1))
            return fail("an event has no frame, or is out of order: " + std::string(line.substr(0, 80)));
        last = e.frame;
        bool ok = false;
        // What a device answered exists from the second format on; in an older file it is a fault.
        const bool since2 = version >= 2;
        if (w[1] == "p") {
            e.kind = RecordedEvent::Kind::Pause;
            ok = w.size() == 3 && (w[2] == "0" || w[2] == "1");
            // `ok` comes first, so that w[2] is not touched on a line with too few words.
            e.paused = ok && w[2] == "1";
        } else if (w[1] == "c") {
            e.kind = RecordedEvent::Kind::Clock;
            DateTime t;
            ok = w.size() == 3 && DateTime::FromText(std::string(w[2]), t);
            if (ok) e.clock = std::string(w[2]);
        } else if (w[1] == "h") {
            e.kind = RecordedEvent::Kind::Check;
            ok = w.size() == 3 && w[2].size() == 8;
            if (ok) {
                auto r = std::from_chars(w[2].data(), w[2].data() + 8, e.check, 16);
                ok = r.ec == std::errc() && r.ptr == w[2].data() + 8;
            }
        } else if (since2 && w[1] == "a") {
            e.kind = RecordedEvent::Kind::Alert;
            ok = w.size() == 4 && Whole(w[2], e.answer) && e.answer >= Device::kDismissed &&
                 e.answer <= kMaxAnswer && FromHex(w[3], e.text);
        } else if (since2 && w[1] == "v") {
            e.kind = RecordedEvent::Kind::Paste;
            ok = w.size() == 3 && FromHex(w[2], e.text);
        } else if (since2 && (w[1] == "r" || w[1] == "f")) {
            e.kind = w[1] == "r" ? RecordedEvent::Kind::Network : RecordedEvent::Kind::Focus;
            ok = w.size() == 3 && (w[2] == "0" || w[2] == "1");
            e.on = ok && w[2] == "1";
        } else if (since2 && w[1] == "z") {
            e.kind = RecordedEvent::Kind::Screen;
            ok = w.size() == 4 && Whole(w[2], e.width) && Whole(w[3], e.height) && e.width > 0 &&
                 e.height > 0 && e.width <= kMaxSide && e.height <= kMaxSide;
        } else {
            // Other letters are left to ReadInput. In a version 1 text that includes a, v, r, f
            // and z, which it refuses because they have no row in kLetters.
            e.kind = RecordedEvent::Kind::Input;
            ok = ReadInput(w, e.raw);
        }
        if (!ok) return fail("an event does not read: " + std::string(line.substr(0, 80)));
        out.events.push_back(std::move(e));
    }
}

}  // namespace lk
