#include "engine/data/ContentReader.h"

#include "engine/core/Format.h"
#include "engine/platform/FileRead.h"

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
        error = path + ": not valid JSON";
        return false;
    }
    return true;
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
    return Format(pattern, std::string("\x01")).find('\x01') != std::string::npos;
}

}  // namespace lk
