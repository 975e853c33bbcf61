// The save file's reader, fed any bytes. A file that does not read must say why and load nothing;
// one that reads must load what it says, write back to a text that reads the same, and hand the
// managers either the stored value or their default with a warning.
#include "engine/core/Log.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveData.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace lk;

constexpr char kSealLead[] = ",\"crc32\":\"";
constexpr size_t kSealLeadSize = sizeof kSealLead - 1;
constexpr size_t kSealSize = kSealLeadSize + 8 + 2;

void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "save store: %s %s\n", what, detail.c_str());
    std::abort();
}

// Values equal bit for bit, so that a double that does not read back exactly (or loses its sign
// on zero) counts as a difference; every NaN is one value.
bool Same(const SaveValue& a, const SaveValue& b) {
    if (a.index() != b.index()) return false;
    if (const double* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        if (*x != *x) return y != y;
        return std::memcmp(x, &y, sizeof y) == 0;
    }
    return a == b;
}

bool Same(const SaveDictionary& a, const SaveDictionary& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !Same(i->second, j->second)) return false;
    return true;
}

// The same bytes with a fresh, matching seal, so that the fuzzer's changes reach the JSON behind
// the checksum instead of stopping at it. A seal already there is replaced.
std::string Reseal(const std::string& text) {
    std::string body = text;
    if (body.size() >= kSealSize && body.compare(body.size() - kSealSize, kSealLeadSize, kSealLead) == 0)
        body.resize(body.size() - kSealSize);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(SaveCodec::Crc32(body.data(), body.size())));
    return body + kSealLead + hex + "\"}";
}

// Each entry read as every kind a manager may ask for.
void ReadAsManagersDo(const SaveDictionary& entries) {
    Log log;
    auto sink = std::make_shared<CapturingSink>();
    log.AddSink(sink);
    SaveReadReport report;
    SaveDataWrapper data(&entries, &log, &report);
    size_t mismatches = 0;
    for (const auto& [key, value] : entries) {
        if (!data.HasTag(key)) Fail("a loaded key is not there:", key);
        const int32_t i = data.LoadData(key, int32_t{-7});
        const bool b = data.LoadData(key, true);
        const double d = data.LoadData(key, -7.5);
        const std::string s = data.LoadData(key, std::string("default"));
        // Whole numbers also read as doubles; everything else only as its own kind.
        mismatches += value.index() == 0 ? 2 : 3;
        const bool ok = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t>)
                    return i == v && b && d == static_cast<double>(v) && s == "default";
                else if constexpr (std::is_same_v<T, bool>)
                    return i == -7 && b == v && d == -7.5 && s == "default";
                else if constexpr (std::is_same_v<T, double>)
                    return i == -7 && b && Same(SaveValue(d), SaveValue(v)) && s == "default";
                else
                    return i == -7 && b && d == -7.5 && s == v;
            },
            value);
        if (!ok) Fail("a read did not give the stored value or the default:", key);
    }
    if (log.WarningCount() != static_cast<int>(mismatches) || report.mismatchedKeys.size() != mismatches)
        Fail("reads of the wrong kind were not each logged once");
    if (data.LoadData("\x01no such key", int32_t{3}) != 3) Fail("a missing key did not give the default");
}

void Check(const std::string& text) {
    SaveDictionary entries;
    std::string why;
    std::vector<std::string> skipped;
    if (!SaveCodec::Decode(text, entries, why, &skipped)) {
        if (why.empty()) Fail("a file that does not read gave no reason");
        if (!entries.empty()) Fail("a file that does not read still loaded entries");
        return;
    }
    std::vector<std::string> unwritable;
    const std::string again = SaveCodec::Encode(entries, &unwritable);
    if (!unwritable.empty()) Fail("a loaded key cannot be written back:", unwritable.front());
    SaveDictionary reread;
    std::vector<std::string> skippedAgain;
    if (!SaveCodec::Decode(again, reread, why, &skippedAgain)) Fail("a written save does not read:", why);
    if (!skippedAgain.empty()) Fail("a written save has entries of no known kind:", skippedAgain.front());
    if (!Same(entries, reread)) Fail("a save written back does not read the same");
    if (SaveCodec::Encode(reread) != again) Fail("writing the same entries twice gave two texts");
    ReadAsManagersDo(entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(text);
    Check(Reseal(text));
    return 0;
}
