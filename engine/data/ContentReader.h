#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <string>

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

}  // namespace lk
