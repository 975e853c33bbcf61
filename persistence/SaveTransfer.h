#pragma once
#include "persistence/SaveData.h"

#include <cstddef>
#include <string>

namespace lk {

class SaveFile;

// What a save holds, in the figures a player knows their game by. -1 (or a negative time) where
// the save does not say.
struct SaveSummary {
    int zone = -1;            // as the player counts zones, from 1
    int highestMonster = -1;  // the highest monster level reached, from 1
    double gold = 0;
    double gems = 0;
    double playSeconds = -1;  // from the game's first start to its last save
};

// A pasted code read back: the save it carries, or why it was refused.
struct SaveCodeRead {
    bool ok = false;
    std::string message;   // for the player when refused
    std::string saveText;  // the save file's text, exactly as exported
    SaveDictionary entries;
    SaveSummary summary;
};

// The whole save as a text a player can carry to another device: the save file's text, deflated,
// in base64url, framed by a header that names the format, its version, the payload's length and
// its checksum, and an end mark, in short lines:
//
//   lairkeep-save:1:2212:9a3f00c1:
//   eJzFWdtu2zgQ/ZVCz0lAUqIo5a1o02KBZnexMrAP
//   ...
//   :end
//
// Reading ignores every space and line break, so a code that a chat or mail program rewrapped
// still reads; anything else that differs from what was exported is refused and changes nothing.
class SaveTransfer {
  public:
    static constexpr int kVersion = 1;
    static constexpr const char* kMagic = "lairkeep-save";
    static constexpr size_t kLineChars = 32;
    // A pasted text longer than this is no code of ours (a whole save is at most 1 MiB unpacked).
    static constexpr size_t kMaxCodeChars = size_t{4} << 20;

    // The code of a save file's text; empty when the text cannot be packed.
    static std::string Encode(const std::string& saveText);
    // Reads a pasted code. A refused code leaves `ok` false and says why in `message`.
    static SaveCodeRead Decode(const std::string& code);
    static SaveSummary Summarise(const SaveDictionary& entries);

    // Replaces the save in `file` with an imported one: the current save is first kept beside it
    // as "<save>.before-import-N" (its name in `backup`), then the new text is written the way every
    // save is, so a kill at any instant leaves either the old game or the new one. False, with the
    // reason, when either step fails; the old game is then still in place.
    static bool Replace(SaveFile& file, const std::string& saveText, std::string& backup, std::string& why);
};

}  // namespace lk
