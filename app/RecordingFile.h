#pragma once
#include "engine/ui/InputSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lk {

// One thing that reached the game from outside during a recorded run, at the frame it arrived.
// Most are given to the game at the start of their frame; an Alert or a Paste is an answer the game
// asked the device for in the middle of its frame, and a replay gives it back when asked again.
struct RecordedEvent {
    enum class Kind {
        Input,
        Pause,
        Clock,
        Check,
        Alert,    // the system's alert was answered: `answer` is the button, `text` the alert's title
        Paste,    // the clipboard was read: `text` is what it held
        Network,  // the device's network reachability changed to `on`
        Screen,   // the window's drawing size changed to `width` x `height`
        Focus,    // the window lost (`on` false) or got back the keyboard focus
    };
    // An answer given in the middle of a frame, rather than an event put before it.
    bool IsAnswer() const { return kind == Kind::Alert || kind == Kind::Paste; }

    int64_t frame = 0;
    Kind kind = Kind::Input;
    InputSystem::Raw raw{InputSystem::RawKind::Back, {}, 0, 0, 0, {}};  // Input
    bool paused = false;                                                // Pause
    std::string clock;          // Clock: the date-time the game's clock reads from this frame on
    uint32_t check = 0;         // Check: a checksum of the game's state after this frame
    int answer = 0;             // Alert
    std::string text;           // Alert, Paste
    bool on = false;            // Network, Focus
    int width = 0, height = 0;  // Screen
};

// Everything a run needs to be played again exactly: the seed, the clock's first reading, the
// data folder's files as the run found them, and every input, pause and clock change by frame,
// with checksums of the state once a second to find the first frame where a replay parts ways.
struct Recording {
    // 1: inputs, pauses, clock changes and checks. 2: also the device's answers (alerts, pastes,
    // reachability), the window's size and focus, and the services' and notifications' files.
    static constexpr int kVersion = 2;
    static constexpr const char* kMagic = "lairkeep-recording";
    // A recording longer than this is no recording of ours (a day of hard play is far less).
    static constexpr size_t kMaxBytes = size_t{256} << 20;

    uint64_t seed = 1;
    std::string clock;  // the game clock's reading at the start, "2027:1:5:10:0:0"
    bool bot = false;   // the scripted player made the inputs
    bool headless = true;
    // The data folder's files as the run began: the save, its backup, the preferences, the
    // remote values, the services' settings and the scheduled notifications. Empty when the file
    // was not there.
    std::string save, saveBackup, prefs, remoteConfig, services, notifications;
    // Why the run's data folder could not be written, as the window told the player at the start;
    // empty when it could.
    std::string saveProblem;
    bool offline = false;
    bool noConsent = false;
    int64_t frames = 0;  // the frames the run played
    // A replay in a window shows the run from this frame on: the frames before it are played
    // undrawn, as fast as the machine goes (a problem report shows its last ten minutes so).
    int64_t showFrom = 0;
    std::string summary;  // the recorded run's closing summary line (JSON)
    std::vector<RecordedEvent> events;
};

// The recording as text: a header line, keyed fields, files as byte counts and bytes, one line an
// event in frame order, and "end" with the frame count.
std::string WriteRecording(const Recording& recording);
// False with the reason when the text is not a whole recording of ours.
bool ReadRecording(const std::string& text, Recording& out, std::string& why);

}  // namespace lk
