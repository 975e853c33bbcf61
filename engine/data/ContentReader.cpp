#include "engine/data/ContentReader.h"

#include "engine/core/Format.h"
#include "engine/core/Plural.h"
#include "engine/platform/FileRead.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lk {

using nlohmann::json;

bool ContentReader::LoadFile(const std::string& path, json& out, std::string& error) {
    std::string text, why;
    if (!ReadRegularFile(path, kMaxContentFileBytes, text, why)) {
        error = path + ": cannot be read (" + why + ")";
        return false;
    }
    out = json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        error = path + ":" + JsonErrorAt(text);
        return false;
    }
    return true;
}

namespace {
// Listens to a parse only for where and why it fails; the reader's own parse builds the value.
struct ParseErrorAt : json::json_sax_t {
    size_t offset = 0;
    std::string why;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        // The reader stops just past the last byte it took, the end of the token it could not use;
        // with no token, the text ended too soon.
        offset = token.empty() ? std::string::npos : (position > 0 ? position - 1 : 0);
        why = e.what();
        return false;
    }
};
}  // namespace

std::string JsonErrorAt(const std::string& text) {
    ParseErrorAt sax;
    json::sax_parse(text, &sax, json::input_format_t::json, true);
    const size_t at = std::min(sax.offset, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < at; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    // nlohmann's text is "[json.exception.parse_error.101] parse error at line 3, column 5: what";
    // only the what is kept.
    std::string what = sax.why;
    const size_t colon = what.find(": ", what.find("column"));
    if (colon != std::string::npos) what = what.substr(colon + 2);
    return Format("{0}:{1}: not valid JSON ({2})", line, at - lineStart + 1,
                  what.empty() ? "unreadable" : what);
}

void ContentReader::Fail(const std::string& where, const std::string& what) {
    if (error_.empty()) error_ = file_ + ": " + where + ": " + what;
}

float ContentReader::Number(const json& obj, const std::string& field, const std::string& where) {
    if (!obj.is_object() || !obj.contains(field)) {
        Fail(where + "." + field, "missing");
        return 0;
    }
    if (!obj[field].is_number()) {
        Fail(where + "." + field, "expected a number");
        return 0;
    }
    // Past the float range the value would turn into an infinity.
    const double v = obj[field].get<double>();
    if (std::fabs(v) > std::numeric_limits<float>::max()) {
        Fail(where + "." + field, "the number is out of range");
        return 0;
    }
    return static_cast<float>(v);
}

int ContentReader::Int(const json& obj, const std::string& field, const std::string& where) {
    if (!obj.is_object() || !obj.contains(field) || !obj[field].is_number_integer()) {
        Fail(where + "." + field, "expected a whole number");
        return 0;
    }
    // Past the int range the value would wrap round to another one, perhaps a valid one.
    const json& v = obj[field];
    const bool fits = v.is_number_unsigned()
                          ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                          : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                v.get<int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) {
        Fail(where + "." + field, "the number is out of range");
        return 0;
    }
    return v.get<int>();
}

std::string ContentReader::String(const json& obj, const std::string& field, const std::string& where) {
    if (!obj.is_object() || !obj.contains(field) || !obj[field].is_string()) {
        Fail(where + "." + field, "expected a text");
        return {};
    }
    return obj[field].get<std::string>();
}

Vec2 ContentReader::Point(const json& obj, const std::string& where) {
    return {Number(obj, "x", where), Number(obj, "y", where)};
}

const json& ContentReader::Object(const json& obj, const std::string& field, const std::string& where) {
    if (!obj.is_object() || !obj.contains(field) || !obj[field].is_object()) {
        Fail(where.empty() ? field : where + "." + field, "expected an object");
        return empty_;
    }
    return obj[field];
}

const json& ContentReader::Array(const json& obj, const std::string& field, const std::string& where) {
    if (!obj.is_object() || !obj.contains(field) || !obj[field].is_array()) {
        Fail(where.empty() ? field : where + "." + field, "expected a list");
        return empty_;
    }
    return obj[field];
}

bool ShowsFormatArgument(const std::string& pattern) {
    // Format refuses a field of huge width (it gives the pattern back), so the mark never shows.
    // A word that follows a count ("{0|level|levels}") is chosen first, as the game does.
    return FormatCount(pattern, std::string("\x01")).find('\x01') != std::string::npos;
}

}  // namespace lk
