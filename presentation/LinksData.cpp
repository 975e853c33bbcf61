/*
 * Reads the links and credits from JSON and checks them before the game uses them. Each reader
 * clears its output, stops at the first problem, describes it in error and returns false. The
 * output may then be partly filled, so it counts only when the result is true.
 */
#include "presentation/LinksData.h"

#include "engine/data/ContentReader.h"
#include "engine/platform/Device.h"

namespace lk {

using nlohmann::json;

bool IsPageAddress(const std::string& url) {
    return url.size() <= kMaxLinkLength && IsWebLink(url);
}

bool ReadLinks(const json& root, LinkSettings& out, std::string& error) {
    out = LinkSettings{};
    ContentReader r("links.json", root);
    for (auto [field, target] : {std::pair{"community", &out.community}, std::pair{"social", &out.social},
                                 std::pair{"store", &out.store}}) {
        *target = r.String(root, field, "");
        // Checked before the address, so a failed read reports the reader's own error rather than
        // a bad address.
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (!IsPageAddress(*target)) {
            error = std::string("links.json: ") + field +
                    ": expected a web address starting with https:// (no spaces, at most " +
                    std::to_string(kMaxLinkLength) + " characters)";
            return false;
        }
    }
    return true;
}

bool ReadCredits(const json& root, CreditsData& out, std::string& error) {
    out = CreditsData{};
    ContentReader r("credits.json", root);
    auto fail = [&](const std::string& where, const std::string& what) {
        error = "credits.json: " + where + ": " + what;
        return false;
    };
    // size() counts bytes, so a letter that takes two in UTF-8 uses up two of the 80.
    auto fits = [](const std::string& s) { return !s.empty() && s.size() <= kMaxCreditText; };
    const std::string longest = "expected a text of 1 to " + std::to_string(kMaxCreditText) + " characters";
    out.studio = r.String(root, "studio", "");
    out.team = r.String(root, "team", "");
    const json& list = r.Array(root, "libraries", "");
    // One check covers the three reads above, and it comes before list is looked at.
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (!fits(out.studio)) return fail("studio", longest);
    if (!fits(out.team)) return fail("team", longest);
    if (list.empty() || list.size() > 12) return fail("libraries", "expected 1 to 12 entries");
    for (size_t i = 0; i < list.size(); ++i) {
        // Names the entry in errors, counting from 0: a bad name in the third one is reported at
        // libraries[2].name.
        const std::string where = "libraries[" + std::to_string(i) + "]";
        CreditLine line;
        line.name = r.String(list[i], "name", where);
        line.licence = r.String(list[i], "licence", where);
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (!fits(line.name)) return fail(where + ".name", longest);
        if (!fits(line.licence)) return fail(where + ".licence", longest);
        out.libraries.push_back(std::move(line));
    }
    return true;
}

// The links come first, so when both files are bad only the links error is reported; when just the
// credits fail, out.links is already filled.
bool LoadOptionsContent(const std::string& contentDir, OptionsContent& out, std::string& error) {
    json links, credits;
    if (!ContentReader::LoadFile(contentDir + "/links.json", links, error)) return false;
    if (!ReadLinks(links, out.links, error)) return false;
    if (!ContentReader::LoadFile(contentDir + "/credits.json", credits, error)) return false;
    return ReadCredits(credits, out.credits, error);
}

}  // namespace lk
