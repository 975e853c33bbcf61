/*
 * Writes save entries as one line of JSON closed by a CRC-32 seal, and reads them back. Encode
 * tags values with a letter for their type, so an integer, a bool and a double come back as what
 * they were, then seals the text written so far. Decode works in the opposite order: it checks the
 * seal on the raw text, parses it, checks format and version, and then decodes the entries one by
 * one. A broken seal or header fails the whole file, while a single unreadable entry is left out.
 */
#include "persistence/SaveCodec.h"

#include "engine/core/Parse.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace lk {

namespace {

// The version is spelled out here while Decode compares against kVersion, so the two have to
// change together. The last brace opens the entries, and Encode closes it.
constexpr const char* kHeader = R"({"format":"lairkeep-save","version":1,"entries":{)";
constexpr const char* kSealLead = R"(,"crc32":")";
constexpr size_t kSealLeadSize = 10;
constexpr size_t kSealSize = kSealLeadSize + 8 + 2;  // ,"crc32":"  8 hex digits  "}

const std::array<uint32_t, 256>& CrcTable() {
    // Built on the first call and kept. An entry is its index after eight shift steps of the
    // reflected CRC-32 polynomial: 128 has just its top bit set, so seven shifts bring it to 1 and
    // the eighth gives 0xEDB88320.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

const char kHex[] = "0123456789abcdef";

// Goes from the highest four bits down and keeps leading zeros, so 0x1A becomes 0000001a. Decode
// finds the seal by its fixed size, so the width must stay eight.
void AppendHex8(std::string& out, uint32_t v) {
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// Gives 0 to 15, or -1 for any other character. Capitals are accepted here; Decode rules them out
// itself for the seal.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
void AppendJsonString(std::string& out, const std::string& s) {
    out += '"';
    // Unsigned, so bytes of 0x80 and up are not taken for negative numbers and escaped as control
    // characters. They are copied unchanged, which is why callers check IsUtf8 first.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void AppendDouble(std::string& out, double v) {
    // JSON numbers cannot express NaN or infinity, so these go out as strings that DecodeValue
    // accepts under "d".
    if (std::isnan(v)) {
        out += "\"nan\"";
        return;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "\"inf\"" : "\"-inf\"";
        return;
    }
    char buf[40];
    auto r = FloatToChars(buf, buf + sizeof buf, v);
    std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    out.append(text);
    // A bare "100" or "-0" would read back as an integer; keep it a floating-point number.
    if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void AppendValue(std::string& out, const SaveValue& v) {
    // The cases follow the order of the types in SaveValue: int32_t, bool, double, string.
    // Reordering that variant without changing this would make std::get throw.
    switch (v.index()) {
        case 0:
            out += "{\"i\":";
            out += std::to_string(std::get<int32_t>(v));
            break;
        case 1:
            out += "{\"b\":";
            out += std::get<bool>(v) ? "true" : "false";
            break;
        case 2:
            out += "{\"d\":";
            AppendDouble(out, std::get<double>(v));
            break;
        default: {
            const std::string& s = std::get<std::string>(v);
            // Text that is not valid UTF-8 would make the JSON parser reject the whole file, so
            // such bytes go out as hex: FF 00 becomes "ff00" under "h".
            if (SaveCodec::IsUtf8(s)) {
                out += "{\"s\":";
                AppendJsonString(out, s);
            } else {
                out += "{\"h\":\"";
                for (unsigned char c : s) {
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                }
                out += '"';
            }
        }
    }
    out += '}';
}

// Two digits make one byte: "4a" gives 4 << 4 | 10, which is 0x4A. An odd length or a character
// that is no hex digit fails, and out may then hold the bytes decoded so far.
bool DecodeHex(const std::string& hex, std::string& out) {
    if (hex.size() % 2) return false;
    out.clear();
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi << 4 | lo);
    }
    return true;
}

// One entry's value; false when it is not one of the kinds above.
bool DecodeValue(const nlohmann::json& j, SaveValue& out) {
    // Exactly one member, the type letter with its value; an object with more would be ambiguous.
    if (!j.is_object() || j.size() != 1) return false;
    const auto it = j.begin();
    const std::string& kind = it.key();
    const nlohmann::json& v = it.value();
    if (kind == "i") {
        if (!v.is_number_integer()) return false;
        // The parser keeps non-negative integers as unsigned, so they are compared as uint64_t
        // before any conversion; a huge one could otherwise turn negative and slip past the limit.
        // 2147483647 passes and 2147483648 is refused, while -2147483648 still fits.
        if (v.is_number_unsigned()) {
            if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        } else {
            const int64_t x = v.get<int64_t>();
            if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
                return false;
        }
        out = static_cast<int32_t>(v.get<int64_t>());
        return true;
    }
    if (kind == "b") {
        if (!v.is_boolean()) return false;
        out = v.get<bool>();
        return true;
    }
    if (kind == "d") {
        // A whole number such as 5 is accepted too and becomes 5.0, since the tag and not the
        // spelling decides the type.
        if (v.is_number()) {
            out = v.get<double>();
            return true;
        }
        if (!v.is_string()) return false;
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "nan")
            out = std::numeric_limits<double>::quiet_NaN();
        else if (s == "inf")
            out = std::numeric_limits<double>::infinity();
        else if (s == "-inf")
            out = -std::numeric_limits<double>::infinity();
        else
            return false;
        return true;
    }
    if (kind == "s") {
        if (!v.is_string()) return false;
        out = v.get<std::string>();
        return true;
    }
    if (kind == "h") {
        std::string bytes;
        if (!v.is_string() || !DecodeHex(v.get_ref<const std::string&>(), bytes)) return false;
        out = std::move(bytes);
        return true;
    }
    return false;
}

}  // namespace

// The usual CRC-32: it starts from all ones, takes a byte at a time through the table and inverts
// the result. The text "123456789" gives 0xCBF43926, and no bytes at all give 0.
uint32_t SaveCodec::Crc32(const char* data, size_t size) {
    const auto& table = CrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool SaveCodec::IsUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        // The lead byte tells how many bytes follow and holds the top bits of the code point. 0xC0
        // and 0xC1 could only begin overlong forms and 0xF5 and up would pass U+10FFFF, so they
        // fall through to false.
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3, cp = c & 0x07;
        else
            return false;
        // The lead byte and its followers need extra + 1 bytes, so this keeps the loop below from
        // reading past the end.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82 and ends as
            // 0x20AC.
            cp = cp << 6 | (p[i] & 0x3F);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

std::string SaveCodec::Encode(const SaveDictionary& entries, std::vector<std::string>* skipped) {
    std::string out;
    // A rough guess at the size to save regrowing; the string may still become longer.
    out.reserve(96 + entries.size() * 40);
    out += kHeader;
    bool first = true;
    for (const auto& [key, value] : entries) {
        // Keys have no hex form as values do, so an entry with such a key is left out and reported
        // through skipped if the caller passed a list.
        if (!IsUtf8(key)) {
            if (skipped) skipped->push_back(key);
            continue;
        }
        // Decided only after the key check, so a skipped first entry leaves no stray comma.
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, key);
        out += ':';
        AppendValue(out, value);
    }
    out += '}';
    // Taken before the seal is appended: it covers the header, the entries and their closing
    // brace, the same bytes Decode measures as body.
    const uint32_t crc = Crc32(out.data(), out.size());
    out += kSealLead;
    AppendHex8(out, crc);
    out += "\"}";
    return out;
}

bool SaveCodec::Decode(const std::string& text, SaveDictionary& out, std::string& why,
                       std::vector<std::string>* skipped) {
    // Cleared first, so after a failure the caller finds no entries from an earlier load.
    out.clear();
    if (text.empty()) {
        why = "the file is empty";
        return false;
    }
    // The seal comes last, so a file cut short anywhere has lost it or no longer matches it.
    if (text.size() < kSealSize || text.compare(text.size() - kSealSize, kSealLeadSize, kSealLead) != 0 ||
        text[text.size() - 2] != '"' || text.back() != '}') {
        why = "the file is cut short or is not a save";
        return false;
    }
    // With 120 bytes of text the body is the first 100, the digits stand at 110 to 117, and the
    // closing quote and brace at 118 and 119.
    const size_t body = text.size() - kSealSize;
    uint32_t stored = 0;
    for (size_t i = 0; i < 8; ++i) {
        // Lower case only, as written: one text, one seal.
        const char ch = text[body + kSealLeadSize + i];
        const int d = (ch >= 'A' && ch <= 'F') ? -1 : HexDigit(ch);
        if (d < 0) {
            why = "the checksum is not readable";
            return false;
        }
        stored = stored << 4 | static_cast<uint32_t>(d);
    }
    // Checked before parsing, so damaged text is reported as such and not as odd JSON or a missing
    // field.
    if (Crc32(text.data(), body) != stored) {
        why = "the checksum does not match";
        return false;
    }

    // The last argument turns exceptions off: text that does not parse comes back as a discarded
    // value. The seal is an ordinary member of the object, so the whole text is parsed.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        why = "the file is not a JSON object";
        return false;
    }
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() ||
        format->get_ref<const std::string&>() != "lairkeep-save") {
        why = "the file is not a save";
        return false;
    }
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() < 1) {
        why = "the file has no version";
        return false;
    }
    // A separate answer from the one above, so the player can be told that the file is not damaged
    // but too new for this game.
    if (version->get<int64_t>() > kVersion) {
        why = "the file was written by a newer version of the game";
        return false;
    }
    auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_object()) {
        why = "the file has no entries";
        return false;
    }
    // An entry of unknown kind or out of range does not cost the player the rest of the save. The
    // result is still true, so a caller that wants to know of losses must pass skipped.
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        SaveValue v;
        if (DecodeValue(it.value(), v))
            out.emplace(it.key(), std::move(v));
        else if (skipped)
            skipped->push_back(it.key());
    }
    return true;
}

}  // namespace lk
