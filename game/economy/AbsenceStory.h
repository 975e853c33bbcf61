#pragma once
#include <string>
#include <vector>

namespace lk {

class GameContext;

// Where the game stood when the player last left it: kills, merges and zone, kept in the save
// file so that coming back can tell what changed.
struct AbsenceMark {
    bool set = false;
    double kills = 0, merges = 0;
    int zone = 0;

    static AbsenceMark Take(GameContext& ctx);
    // "kills|merges|zone"; a text that does not read gives an unset mark.
    std::string ToText() const;
    static AbsenceMark FromText(const std::string& text);
};

// What the welcome-back card tells about an absence: how long, the gold, the fighting and
// merging since the player left, the monsters the board was owed, and what waits for them.
struct AbsenceStory {
    double seconds = 0;
    double gold = 0;        // as the card pays it
    bool measured = false;  // a mark from the leaving was there to compare with
    double kills = 0, merges = 0;
    int zonesPassed = 0, zoneNow = 0;
    int monstersOwed = 0, monstersPlaced = 0;
    int gifts = 0;
    bool dailyReady = false;
    bool vaultFull = false;
    int vaultGems = 0;

    struct Line {
        std::string icon;
        std::string text;
    };
    // The story in lines, the most important first; what has nothing to tell is left out.
    std::vector<Line> Lines() const;

    static AbsenceStory Gather(GameContext& ctx, const AbsenceMark& from, double seconds, double gold);
};

}  // namespace lk
