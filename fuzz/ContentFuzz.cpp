// Every loader of the content folder, fed any bytes: each input goes to all of them, as if it were
// their file. None may crash, throw or hang; a file that does not load says so with the name of a
// content file in front, and one that loads leaves no message behind.
#include "engine/data/ContentReader.h"
#include "game/LayoutData.h"
#include "game/board/CatalogueData.h"
#include "game/combat/CombatData.h"
#include "game/combat/KnockoutData.h"
#include "game/economy/BoostData.h"
#include "game/economy/EconomyData.h"
#include "game/economy/UpgradeData.h"
#include "game/infection/InfectionData.h"
#include "game/looks/LookData.h"
#include "game/match3/MatchData.h"
#include "game/rewards/ChestData.h"
#include "game/rewards/CodeData.h"
#include "game/rewards/DailyData.h"
#include "game/rewards/GiftData.h"
#include "game/rewards/StoreData.h"
#include "game/spirits/SpiritData.h"
#include "presentation/backdrops/BackdropData.h"
#include "game/tutorial/TutorialData.h"
#include "presentation/transitions/ScreenTransitionData.h"
#include "services/notifications/NotificationsData.h"
#include "story/StoryJson.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using namespace lk;
using nlohmann::json;

// A file of the content folder as shipped.
const json& Shipped(const std::string& file) {
    static std::map<std::string, json> files;
    auto it = files.find(file);
    if (it != files.end()) return it->second;
    json doc;
    std::string error;
    if (!ContentReader::LoadFile(std::string(LAIRKEEP_CONTENT_DIR) + "/" + file, doc, error)) {
        std::fprintf(stderr, "content: the shipped file does not load: %s\n", error.c_str());
        std::abort();
    }
    return files.emplace(file, std::move(doc)).first->second;
}

// Most loaders take the parsed file (the game parses it first and stops on bad JSON); a few take
// the text itself.
enum class Takes { Json, Text };

struct Loader {
    const char* file;
    Takes takes;
    bool (*load)(const std::string& text, const json& doc, std::string& error);
};

template <class Content, bool (*Read)(const json&, Content&, std::string&)>
bool FromJson(const std::string&, const json& doc, std::string& error) {
    Content c;
    return Read(doc, c, error);
}

template <class Content, bool (*Read)(const std::string&, Content&, std::string&)>
bool FromText(const std::string& text, const json&, std::string& error) {
    Content c;
    return Read(text, c, error);
}

// The economy reads two files: the fuzzed one goes with the shipped other one.
bool Stats(const std::string&, const json& doc, std::string& error) {
    EconomyContent c;
    return ReadEconomyContent(doc, Shipped("achievements.json"), c, error);
}

// Boosts and spirits name their receivers; this build has no game to look them up in, so any
// "Class.Method" will do.
bool AnyReceiver(const std::string& name) {
    const size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

bool Boosts(const std::string&, const json& doc, std::string& error) {
    BoostContent c;
    return ReadBoostContent(doc, c, error, AnyReceiver);
}

bool Spirits(const std::string&, const json& doc, std::string& error) {
    SpiritContent c;
    return ReadSpiritContent(doc, c, error, AnyReceiver);
}

// Gifts name receivers as boosts do, and chests by their index in the shipped chests.json.
bool Gifts(const std::string&, const json& doc, std::string& error) {
    ChestContent chests;
    std::string chestError;
    const int chestCount = ReadChestContent(Shipped("chests.json"), chests, chestError)
                               ? static_cast<int>(chests.chests.size())
                               : 0;
    GiftContent c;
    return ReadGiftContent(doc, c, error, AnyReceiver, chestCount);
}

// The tutorial's stages name receivers as boosts do.
bool Tutorial(const std::string&, const json& doc, std::string& error) {
    TutorialContent c;
    return ReadTutorialContent(doc, c, error, AnyReceiver);
}

// The infection rewards name receivers as boosts do.
bool Infection(const std::string&, const json& doc, std::string& error) {
    InfectionContent c;
    return ReadInfectionContent(doc, c, error, AnyReceiver);
}

// Chests are named by their index in the shipped chests.json.
int ShippedChestCount() {
    ChestContent chests;
    std::string chestError;
    return ReadChestContent(Shipped("chests.json"), chests, chestError)
               ? static_cast<int>(chests.chests.size())
               : 0;
}

// The daily rewards name receivers as boosts do, and chests as gifts do.
bool Daily(const std::string&, const json& doc, std::string& error) {
    DailyContent c;
    return ReadDailyContent(doc, c, error, AnyReceiver, ShippedChestCount());
}

// The store names receivers as boosts do, and chests as gifts do.
bool Store(const std::string&, const json& doc, std::string& error) {
    StoreContent c;
    return ReadStoreContent(doc, c, error, AnyReceiver, ShippedChestCount());
}

// Redeem codes, developer ones included.
bool Codes(const std::string&, const json& doc, std::string& error) {
    CodeContent c;
    return ReadCodeContent(doc, c, error, AnyReceiver, true);
}

bool Achievements(const std::string&, const json& doc, std::string& error) {
    EconomyContent c;
    return ReadEconomyContent(Shipped("stats.json"), doc, c, error);
}

// One line a loader.
const Loader kLoaders[] = {
    {"layout.json", Takes::Json, FromJson<LayoutData, ReadLayout>},
    {"catalogue.json", Takes::Text, FromText<CatalogueData, LoadCatalogue>},
    {"stats.json", Takes::Json, Stats},
    {"achievements.json", Takes::Json, Achievements},
    {"upgrades.json", Takes::Json, FromJson<UpgradeContent, ReadUpgradeContent>},
    {"zones.json", Takes::Json, FromJson<CombatContent, ReadCombatContent>},
    {"backgrounds.json", Takes::Json, FromJson<BackgroundContent, ReadBackgroundContent>},
    {"knockout.json", Takes::Json, FromJson<KnockoutContent, ReadKnockoutContent>},
    {"boosts.json", Takes::Json, Boosts},
    {"chests.json", Takes::Json, FromJson<ChestContent, ReadChestContent>},
    {"gifts.json", Takes::Json, Gifts},
    {"looks/monsters.json", Takes::Json, FromJson<MonsterLooks, ReadMonsterLooks>},
    {"looks/hunters.json", Takes::Json, FromJson<HunterLooks, ReadHunterLooks>},
    {"looks/effects.json", Takes::Json, FromJson<EffectLooks, ReadEffectLooks>},
    {"spirits.json", Takes::Json, Spirits},
    {"looks/spirits.json", Takes::Json, FromJson<SpiritLooks, ReadSpiritLooks>},
    {"infection.json", Takes::Json, Infection},
    {"match3.json", Takes::Json, FromJson<MatchContent, ReadMatchContent>},
    {"daily.json", Takes::Json, Daily},
    {"store.json", Takes::Json, Store},
    {"codes.json", Takes::Json, Codes},
    {"notifications.json", Takes::Json, FromJson<NotificationContent, ReadNotificationContent>},
    {"tutorial.json", Takes::Json, Tutorial},
    {"screens.json", Takes::Json, FromJson<ScreenTransitionContent, ReadScreenTransitionContent>},
};

// "zones.json: zones[0].background: expected a text": the message starts with a content file.
bool NamesAFile(const std::string& error) {
    for (const Loader& l : kLoaders) {
        // "file: field: what", or "file:line:column: not valid JSON (why)"
        const std::string lead = std::string(l.file) + ":";
        if (error.compare(0, lead.size(), lead) != 0 || error.size() <= lead.size()) continue;
        const char next = error[lead.size()];
        if (next == ' ' || (next >= '1' && next <= '9')) return true;
    }
    return false;
}

// A story file: whatever reads writes back to a text that reads again to the same story, and the
// checks of it never crash; what does not read says why.
void FuzzStory(const std::string& text) {
    Story story;
    std::string error;
    if (!ReadStoryJson(text, story, error)) {
        if (error.empty()) {
            std::fprintf(stderr, "story: refused without a reason\n");
            std::abort();
        }
        return;
    }
    (void)StoryPlayable(ValidateStory(story));
    for (const bool indented : {true, false}) {
        const std::string once = WriteStoryJson(story, indented);
        Story again;
        if (!ReadStoryJson(once, again, error)) {
            std::fprintf(stderr, "story: what was written does not read: %s\n%s\n", error.c_str(),
                         once.c_str());
            std::abort();
        }
        const std::string twice = WriteStoryJson(again, indented);
        if (twice != once) {
            std::fprintf(stderr, "story: written twice, two texts:\n%s\n%s\n", once.c_str(), twice.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loads the shipped companions once, before the first input, and fails at once if they are bad.
    for (const Loader& l : kLoaders) {
        std::string error;
        const json& doc = Shipped(l.file);
        if (!l.load(doc.dump(), doc, error)) {
            std::fprintf(stderr, "content: the shipped %s does not load: %s\n", l.file, error.c_str());
            std::abort();
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const json doc = json::parse(text, nullptr, false);
    for (const Loader& l : kLoaders) {
        if (l.takes == Takes::Json && doc.is_discarded()) continue;
        std::string error;
        const bool loaded = l.load(text, doc, error);
        if (loaded && !error.empty()) {
            std::fprintf(stderr, "content: %s loaded but left a message: %s\n", l.file, error.c_str());
            std::abort();
        }
        if (!loaded && !NamesAFile(error)) {
            std::fprintf(stderr, "content: %s failed without naming the file: \"%s\"\n", l.file,
                         error.c_str());
            std::abort();
        }
    }
    FuzzStory(text);
    return 0;
}
