/*
 * Turns save text into a code that can be pasted, reads such a code back, and swaps the result
 * into the save file. Encode deflates the text, writes it as base64url and takes the checksum of
 * that encoded payload; Decode checks the frame and checksum first and only then unpacks. Its
 * checks are ordered so that the player learns whether a code is foreign, cut short, damaged, too
 * new or unreadable. Replace does not examine the text it writes, so pass it the saveText of a
 * read whose ok is true.
 */
#include "persistence/SaveTransfer.h"

#include "engine/platform/FileRead.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace lk {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr const char* kEnd = ":end";

constexpr const char* kEmpty = "There is no code to import. Copy the whole save code, then paste it here.";
constexpr const char* kForeign =
    "This is not a Lairkeep save code. A save code starts with \"lairkeep-save\" and ends with \":end\".";
constexpr const char* kCut =
    "This save code is cut short. Copy it again, every line from \"lairkeep-save\" to \":end\".";
constexpr const char* kDamaged =
    "This save code is damaged: a character is missing or changed. Copy it again, exactly as it was shown.";
constexpr const char* kNewer =
    "This save code comes from a newer version of Lairkeep. Update the game on this device, then import it.";
constexpr const char* kBroken = "This save code does not hold a save this game can read.";

// Three bytes become four characters, and a tail of one or two bytes becomes two or three, so 5
// bytes give 4 + 3 = 7 characters. The loop tests i + 2 < size because size - 2 would wrap round
// for inputs shorter than two bytes.
std::string Base64Url(const unsigned char* data, size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < size; i += 3) {
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // No padding: the header gives the length, and '=' is one more thing to lose in a copy.
    if (size - i == 1) {
        const uint32_t v = uint32_t{data[i]} << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (size - i == 2) {
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
        for (int s = 18; s >= 6; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    return out;
}

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// False on a character outside the alphabet or a length no encoding gives.
bool FromBase64Url(const std::string& text, std::string& out) {
    // A tail of two characters carries one byte and a tail of three carries two, but a single
    // leftover character has only 6 bits, less than a byte.
    if (text.size() % 4 == 1) return false;
    out.clear();
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = Sextet(c);
        if (v < 0) return false;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    // The bits past the last byte are zero in every code we write.
    return (acc & ((1u << bits) - 1)) == 0;
}

bool Deflate(const std::string& in, std::string& out) {
    // compressBound is the worst case, so compress2 cannot run out of room. It then sets size to
    // the bytes really written, and the second resize trims the rest.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    out.resize(size);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                  static_cast<uLong>(in.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

// Unpacks at most `limit` bytes: a code that unpacks to more is no save of ours (and would
// otherwise let a few kilobytes of text fill the memory).
bool Inflate(const std::string& in, std::string& out, size_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    out.clear();
    char buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t made = sizeof buffer - z.avail_out;
        // The limit is tested before appending, so out never grows past it. The error code set
        // here ends the loop and makes the result false, even if the stream had just finished.
        if (out.size() + made > limit)
            rc = Z_MEM_ERROR;
        else
            out.append(buffer, made);
        if (rc == Z_OK && made == 0 && z.avail_in == 0) rc = Z_BUF_ERROR;  // the stream stops early
    }
    // Input left over after the end of the stream also fails: the packed bytes must be exactly one
    // zlib stream.
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole;
}

uint32_t Crc(const std::string& s) {
    return SaveCodec::Crc32(s.data(), s.size());
}

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

// A plain decimal number, the whole text.
bool ReadCount(const std::string& text, uint64_t& out) {
    // Twelve digits cannot overflow a uint64_t. from_chars accepts no leading space or sign here,
    // and the end check refuses trailing text such as "12x".
    if (text.empty() || text.size() > 12) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

bool ReadHex32(const std::string& text, uint32_t& out) {
    // Encode writes the checksum with %08x, so leading zeros are always there and a shorter text
    // has lost something.
    if (text.size() != 8) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && p == text.data() + text.size();
}

SaveCodeRead Refuse(const char* message) {
    SaveCodeRead r;
    r.message = message;
    return r;
}

// A figure may be stored as a double or an int32_t; any other type counts as absent and gives the
// fallback.
double Number(const SaveDictionary& d, const std::string& key, double fallback) {
    auto it = d.find(key);
    if (it == d.end()) return fallback;
    if (auto* v = std::get_if<double>(&it->second)) return *v;
    if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
    return fallback;
}

}  // namespace

std::string SaveTransfer::Encode(const std::string& saveText) {
    std::string packed;
    if (saveText.empty() || !Deflate(saveText, packed)) return "";
    const std::string payload =
        Base64Url(reinterpret_cast<const unsigned char*>(packed.data()), packed.size());
    char header[96];
    // The header needs at most 47 characters even with a 20-digit length, so it fits the buffer. A
    // longer magic or more fields must keep within it, or snprintf cuts the header.
    std::snprintf(header, sizeof header, "%s:%d:%zu:%08x:\n", kMagic, kVersion, payload.size(),
                  static_cast<unsigned>(Crc(payload)));
    std::string out = header;
    // append stops at the end of the payload, so 70 characters become lines of 32, 32 and 6.
    for (size_t at = 0; at < payload.size(); at += kLineChars) {
        out.append(payload, at, kLineChars);
        out += '\n';
    }
    out += kEnd;
    out += '\n';
    return out;
}

SaveCodeRead SaveTransfer::Decode(const std::string& code) {
    if (code.size() > kMaxCodeChars) return Refuse(kForeign);
    std::string text;
    text.reserve(code.size());
    for (char c : code)
        if (!IsSpace(c)) text += c;
    if (text.empty()) return Refuse(kEmpty);

    const std::string magic = std::string(kMagic) + ":";
    if (text.compare(0, magic.size(), magic) != 0) {
        // The first characters of a code that was cut before its header ended.
        if (magic.compare(0, text.size(), text) == 0) return Refuse(kCut);
        return Refuse(kForeign);
    }
    // "lairkeep-save:V:N:CRC:PAYLOAD:end"
    size_t at = magic.size();
    // Takes the text up to the next colon and moves past it. Without a colon it fails and leaves
    // the position alone, which Decode reports as a cut code.
    auto field = [&text, &at](std::string& out) {
        const size_t colon = text.find(':', at);
        if (colon == std::string::npos) return false;
        out = text.substr(at, colon - at);
        at = colon + 1;
        return true;
    };
    std::string versionText, lengthText, crcText;
    if (!field(versionText)) return Refuse(kCut);
    uint64_t version = 0;
    if (!ReadCount(versionText, version) || version < 1) return Refuse(kDamaged);
    // A later format may frame itself differently: say so before reading further.
    if (version > static_cast<uint64_t>(kVersion)) return Refuse(kNewer);
    if (!field(lengthText) || !field(crcText)) return Refuse(kCut);
    uint64_t length = 0;
    uint32_t crc = 0;
    if (!ReadCount(lengthText, length) || !ReadHex32(crcText, crc)) return Refuse(kDamaged);

    // The base64url alphabet has no colon, so the next one must start the end mark. With a stated
    // length of 100, 60 characters are a cut code, as are 100 followed by nothing or by ":en"; 100
    // followed by ":end!" or 101 with no colon are damaged.
    const size_t end = text.find(':', at);
    const std::string payload = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (payload.size() < length) return Refuse(kCut);
    if (end == std::string::npos) return Refuse(payload.size() == length ? kCut : kDamaged);
    if (text.compare(end, std::string::npos, kEnd) != 0) {
        const std::string rest = text.substr(end);
        return Refuse(std::string(kEnd).compare(0, rest.size(), rest) == 0 ? kCut : kDamaged);
    }
    if (payload.size() > length || Crc(payload) != crc) return Refuse(kDamaged);

    std::string packed, saveText;
    // The payload matches its checksum by now, so a failure from here on lies in what the code
    // holds, not in how it was copied.
    if (!FromBase64Url(payload, packed) || !Inflate(packed, saveText, kMaxSaveFileBytes))
        return Refuse(kBroken);
    SaveCodeRead r;
    std::string why;
    if (!SaveCodec::Decode(saveText, r.entries, why)) return Refuse(kBroken);
    // Set only after every check has passed. The text is moved out last because SaveCodec::Decode
    // reads it first.
    r.ok = true;
    r.saveText = std::move(saveText);
    r.summary = Summarise(r.entries);
    return r;
}

SaveSummary SaveTransfer::Summarise(const SaveDictionary& entries) {
    SaveSummary s;
    s.gold = Number(entries, "gold", 0);
    s.gems = Number(entries, "diamonds", 0);
    const double zone = Number(entries, "zone", -1);
    // Zones are stored from 0 and shown from 1, so a stored 4 reads as 5. The bounds keep the cast
    // within int, and NaN fails them, leaving -1.
    if (zone >= 0 && zone < 1e9) s.zone = static_cast<int>(zone) + 1;
    // The highest monster over the worlds the save keeps boards for.
    for (const auto& [key, value] : entries) {
        // The suffix has 15 characters and the leading 'w' makes 16, the shortest key that can
        // match. "w0_highestReached" holding 11 counts as monster 12.
        if (key.size() < 16 || key[0] != 'w' || key.compare(key.size() - 15, 15, "_highestReached") != 0)
            continue;
        if (auto* v = std::get_if<int32_t>(&value); v && *v >= 0 && *v < 1000000)
            s.highestMonster = std::max(s.highestMonster, *v + 1);
    }
    auto date = [&entries](const char* key, DateTime& out) {
        auto it = entries.find(key);
        const std::string* text = it == entries.end() ? nullptr : std::get_if<std::string>(&it->second);
        if (!text || text->empty()) return false;
        // This date marks failure: a text that yields it is treated as if the key were absent.
        const DateTime none(1, 1, 1);
        out = GetDateTime(*text, none);
        return out != none;
    };
    DateTime start, left;
    if (date("startTime", start) && date("timeLeft", left)) {
        const double span = DateTime::SecondsBetween(start, left);
        // This is the time between two dates, so hours spent away count too. If the clock was set
        // back and the last save precedes the start, the figure stays at -1.
        if (span >= 0) s.playSeconds = span;
    }
    return s;
}

bool SaveTransfer::Replace(SaveFile& file, const std::string& saveText, std::string& backup,
                           std::string& why) {
    backup.clear();
    std::string current, error;
    bool missing = false;
    // A missing file is the one read failure that lets the import go on, with backup left empty,
    // since there is no game to lose. Any other failure stops before the write.
    if (SaveFile::ReadAll(file.Path(), current, missing, error)) {
        backup = file.KeepCopy(current, "before-import");
        if (backup.empty()) {
            why = "the current save could not be kept as a backup, so it was left as it is";
            return false;
        }
    } else if (!missing) {
        why = "the current save could not be read to keep a backup (" + error + "), so it was left as it is";
        return false;
    }
    // When this fails, backup already names the copy made above, so a false result does not mean
    // that backup is empty.
    if (!file.WriteText(saveText)) {
        why = "the new save could not be written; the current game is still in place";
        return false;
    }
    return true;
}

}  // namespace lk
