#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lk {

// Reads content files; every problem names the file and the field.
class ContentReader {
  public:
    ContentReader(std::string file, const nlohmann::json& root) : file_(std::move(file)), root_(root) {}
    static bool LoadFile(const std::string& path, nlohmann::json& out, std::string& error);

    float Number(const nlohmann::json& obj, const std::string& field, const std::string& where);
    int Int(const nlohmann::json& obj, const std::string& field, const std::string& where);
    std::string String(const nlohmann::json& obj, const std::string& field, const std::string& where);
    Vec2 Point(const nlohmann::json& obj, const std::string& where);
    const nlohmann::json& Object(const nlohmann::json& obj, const std::string& field,
                                 const std::string& where);
    const nlohmann::json& Array(const nlohmann::json& obj, const std::string& field,
                                const std::string& where);
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const nlohmann::json& Root() const { return root_; }

  private:
    void Fail(const std::string& where, const std::string& what);
    std::string file_;
    const nlohmann::json& root_;
    std::string error_;
    nlohmann::json empty_;
};

// Where and why `text` is not valid JSON: "3:14: not valid JSON (syntax error ...)", line and
// column from 1.
std::string JsonErrorAt(const std::string& text);

// True when `pattern`, an authored text for Format with one argument, shows that argument and
// none of its fields asks for a width or precision past any text box of the game: formatting
// "{0:>2000000000}" would take gigabytes, every time the text is shown.
bool ShowsFormatArgument(const std::string& pattern);

struct LayoutData {
    float topBarY = 80, topBarHeight = 160;
    float battleTop = 160, battleBottom = 1000, ground = 700;
    Rect goldCounter, gemCounter, zoneLabel;
    Vec2 optionsButton;
    float optionsButtonSize = 110;
    std::vector<Vec2> hunterPositions;
    Vec2 hunterEntry;
    float attackSlotSize = 250;
    std::vector<Vec2> attackSlots;
    float mergeSlotSize = 220;
    std::vector<Vec2> mergeSlots;
    float bottomBarY = 1840, bottomBarHeight = 160, bottomButtonSize = 128;
    std::vector<std::string> bottomButtons;
};

bool LoadLayout(const std::string& path, LayoutData& out, std::string& error);
// The same from an already parsed layout.json.
bool ReadLayout(const nlohmann::json& root, LayoutData& out, std::string& error);

// Where content lives: the folder given, else next to the binary, else the source tree's.
std::string FindContentDir(const std::string& preferred, const std::string& argv0);

}  // namespace lk
