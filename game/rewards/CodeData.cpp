/*
 * Turns the redeem-code JSON into a validated CodeContent, and supplies the two steps that make
 * typed text comparable with a stored digest: FoldCode first, then HashCode with the entry's salt
 * and the shared round count. Reading stops at the first problem, with the field's path in error.
 * Entries accepted before it stay in out, so the result is meaningful only when true comes back.
 */
#include "game/rewards/CodeData.h"

#include "engine/core/Sha256.h"
#include "engine/data/ContentReader.h"

#include <cmath>

namespace lk {

using nlohmann::json;

namespace {
constexpr const char* kFile = "codes.json";
constexpr int kMaxRounds = 100000;

bool IsHex64(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Ids share the length cap of typed codes. The message for a bad id spells out 32, so it must
// change together with kMaxCodeLength.
bool IsIdText(const std::string& s) {
    if (s.empty() || s.size() > kMaxCodeLength) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
              c == '-'))
            return false;
    return true;
}
}  // namespace

// Only the ends are trimmed: " Ab C" becomes "ab c", and text of nothing but whitespace becomes
// empty. The spelled-out ranges keep the result independent of the locale, and bytes outside ASCII
// pass unchanged.
std::string FoldCode(const std::string& typed) {
    size_t a = 0, b = typed.size();
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (a < b && space(typed[a])) ++a;
    while (b > a && space(typed[b - 1])) --b;
    std::string out = typed.substr(a, b - a);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The first digest covers salt, a colon and the code; each later one covers the salt and the
// previous hex text, without a colon. So 3 rounds make three digests, and 1 or less makes one.
// Changing any of this invalidates the stored hashes.
std::string HashCode(const std::string& salt, const std::string& folded, int rounds) {
    std::string h = Sha256Hex(salt + ":" + folded);
    for (int i = 1; i < rounds; ++i) h = Sha256Hex(salt + h);
    return h;
}

bool ReadCodeContent(const json& root, CodeContent& out, std::string& error,
                     const std::function<bool(const std::string&)>& knownReceiver, bool withDev) {
    out = CodeContent{};
    ContentReader r(kFile, root);
    auto fail = [&](const std::string& where, const std::string& what) {
        error = std::string(kFile) + ": " + where + ": " + what;
        return false;
    };
    out.rounds = r.Int(root, "rounds", "");
    const json& list = r.Array(root, "codes", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (out.rounds < 1 || out.rounds > kMaxRounds)
        return fail("rounds", "expected 1 to " + std::to_string(kMaxRounds));
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "codes[" + std::to_string(i) + "]";
        CodeEntry c;
        c.id = r.String(list[i], "id", where);
        c.salt = r.String(list[i], "salt", where);
        c.hash = r.String(list[i], "hash", where);
        c.action = r.String(list[i], "action", where);
        c.value = r.Number(list[i], "value", where);
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        // Both flags may be absent and then stay false, but a present one must be a real boolean:
        // 1 or "true" is an error.
        for (auto [field, flag] : {std::pair{"reuseable", &c.reuseable}, std::pair{"dev", &c.dev}}) {
            if (!list[i].contains(field)) continue;
            if (!list[i][field].is_boolean()) return fail(where + "." + field, "expected true or false");
            *flag = list[i][field].get<bool>();
        }
        // Used codes are saved as their ids joined by commas: an id may hold none.
        if (!IsIdText(c.id)) return fail(where + ".id", "expected 1 to 32 letters, digits, '_' or '-'");
        if (c.salt.size() < 8 || c.salt.size() > 64 || c.salt.find(',') != std::string::npos)
            return fail(where + ".salt", "expected 8 to 64 characters, no comma");
        if (!IsHex64(c.hash)) return fail(where + ".hash", "expected 64 lower-case hex digits");
        if (!std::isfinite(c.value) || std::abs(c.value) > 1e6f)
            return fail(where + ".value", "out of range");
        for (const CodeEntry& other : out.codes)
            if (other.id == c.id) return fail(where + ".id", "\"" + c.id + "\" is used twice");
        // Skipped only after the format checks, so a malformed developer entry fails a release
        // build too. Its receiver is not looked up there.
        if (c.dev && !withDev) continue;  // a release build does not know developer commands
        // An empty knownReceiver counts as knowing no receiver, so an entry that gets this far is
        // refused.
        if (!knownReceiver || !knownReceiver(c.action))
            return fail(where + ".action", "no receiver named \"" + c.action + "\"");
        out.codes.push_back(std::move(c));
    }
    return true;
}

}  // namespace lk
