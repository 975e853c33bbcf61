/*
 * Turns marked-up text into a flat list of styled runs in one pass from left to right. Parse gives
 * each call a fresh Parser, whose Run splits off tags, line breaks and plain stretches; Tag
 * changes the open styles or adds an icon, and text added later takes the innermost style. A tag
 * that cannot be understood stays in the text as typed, so bad markup is never an error. StripTags
 * and the visible count work from the same runs, so they agree with Parse on what is a tag.
 */
#include "engine/ui/RichText.h"

#include "engine/core/Parse.h"

#include "engine/ui/Sprites.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace lk {

namespace {

// Sizes beyond this are certainly typos; they would ask the font code for giant glyphs.
constexpr float kMaxTagSize = 1000;

// Works byte by byte, so the result is as long as the input; Attribute relies on this to use
// positions found in the lowered copy on the original.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Takes off one matching pair of quotes; spaces inside them are kept, and a lone quote stays
// because a pair needs two characters.
std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return s;
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Accepts 3, 4, 6 or 8 hex digits after '#', or a name from the table in any letter case. Anything
// else gives nullopt, which makes Tag leave the whole tag visible.
std::optional<Color> ParseColor(std::string_view v) {
    v = Unquote(v);
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        std::vector<int> d;
        for (char ch : v) {
            int h = HexDigit(ch);
            if (h < 0) return std::nullopt;
            d.push_back(h);
        }
        auto byte = [&](size_t i) { return (d[i] * 16 + d[i + 1]) / 255.0f; };
        // A single digit stands for itself doubled: 8 becomes 8 * 17 = 136, the same as 0x88, and
        // f becomes 255.
        auto nib = [&](size_t i) { return (d[i] * 17) / 255.0f; };
        if (d.size() == 6) return Color{byte(0), byte(2), byte(4), 1};
        if (d.size() == 8) return Color{byte(0), byte(2), byte(4), byte(6)};
        if (d.size() == 3) return Color{nib(0), nib(1), nib(2), 1};
        if (d.size() == 4) return Color{nib(0), nib(1), nib(2), nib(3)};
        return std::nullopt;
    }
    struct Named {
        const char* name;
        uint32_t hex;
    };
    static const Named kNamed[] = {{"white", 0xffffff},  {"black", 0x000000},  {"red", 0xff3b3b},
                                   {"green", 0x4cd964},  {"blue", 0x3b7bff},   {"yellow", 0xffe14d},
                                   {"orange", 0xff9a2e}, {"purple", 0xa86cf0}, {"gold", 0xf5c542},
                                   {"gem", 0x4fd1ff}};
    std::string name = Lower(v);
    for (auto& n : kNamed)
        if (name == n.name) return Color::RGB(n.hex);
    return std::nullopt;
}

bool ParseFloat(std::string_view v, float& out) {
    v = Trim(v);
    if (v.empty()) return false;
    // The lk:: is needed: an unqualified call here would find this wrapper first and recurse
    // without end.
    return lk::ParseFloat(v, out);
}

bool ParseInt(std::string_view v, int& out) {
    v = Unquote(v);
    if (v.empty()) return false;
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, out);
    // The whole value must be a number that fits, so "3x" is refused rather than read as 3.
    return ec == std::errc() && p == end;
}

// The value after "key=" in a tag body like `sprite index=3 tint=1`, or nullopt.
std::optional<std::string_view> Attribute(std::string_view body, std::string_view key) {
    std::string lower = Lower(body);
    size_t at = 0;
    while ((at = lower.find(key, at)) != std::string::npos) {
        // The key must start a word: in "myindex=1 index=2" the first match follows a 'y' and is
        // passed over, so the value is 2.
        bool startOk = at == 0 || std::isspace(static_cast<unsigned char>(lower[at - 1]));
        size_t eq = at + key.size();
        while (eq < lower.size() && lower[eq] == ' ') ++eq;
        if (startOk && eq < lower.size() && lower[eq] == '=') {
            size_t v = eq + 1;
            while (v < body.size() && body[v] == ' ') ++v;
            size_t e = v;
            // A quoted value may contain spaces and is returned with its quotes on, for the caller
            // to strip; without a closing quote there is no value.
            if (e < body.size() && (body[e] == '"' || body[e] == '\'')) {
                size_t close = body.find(body[e], e + 1);
                if (close == std::string_view::npos) return std::nullopt;
                return body.substr(v, close + 1 - v);
            }
            while (e < body.size() && !std::isspace(static_cast<unsigned char>(body[e]))) ++e;
            return body.substr(v, e - v);
        }
        at += key.size();
    }
    return std::nullopt;
}

// Holds the styles open at the current point: colours and sizes as stacks, so a closing tag
// restores the enclosing value, and bold as a depth. Good for one Run, which moves the runs out
// and leaves unclosed styles behind.
class Parser {
  public:
    // A zero, negative, NaN or infinite base falls back to 40, so percentages have something to
    // scale.
    explicit Parser(float baseSize) : base_(baseSize > 0 && std::isfinite(baseSize) ? baseSize : 40) {}

    std::vector<RichRun> Run(const std::string& text) {
        size_t i = 0;
        while (i < text.size()) {
            char ch = text[i];
            if (ch == '<') {
                size_t close = text.find('>', i + 1);
                size_t nextOpen = text.find('<', i + 1);
                // Another '<' before the '>' means this one is plain text: in "a < b <b>c</b>"
                // only the second opens a tag. Tag comes last in the test because it changes the
                // state when it succeeds.
                if (close != std::string::npos && (nextOpen == std::string::npos || nextOpen > close) &&
                    Tag(std::string_view(text).substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
                Append("<");
                ++i;
            } else if (ch == '\n' || (ch == '\\' && i + 1 < text.size() && text[i + 1] == 'n')) {
                Break();
                i += ch == '\n' ? 1 : 2;
            } else if (ch == '\r') {
                // Dropped, so "\r\n" makes one break, not two.
                ++i;
            } else {
                // Stops only at ASCII characters, so a multi-byte UTF-8 character is never split
                // between pieces.
                size_t j = i;
                while (j < text.size() && text[j] != '<' && text[j] != '\n' && text[j] != '\r' &&
                       text[j] != '\\')
                    ++j;
                if (j == i) j = i + 1;  // a lone backslash
                Append(text.substr(i, j - i));
                i = j;
            }
        }
        return std::move(runs_);
    }

  private:
    // Applies a tag; false leaves it to be shown as typed.
    bool Tag(std::string_view body) {
        // "< b >" in a sentence is not a tag: names start right after the bracket.
        if (body.empty() || std::isspace(static_cast<unsigned char>(body.front()))) return false;
        std::string_view t = Trim(body);
        std::string lower = Lower(t);
        if (lower == "b") {
            ++bold_;
            return true;
        }
        // A closing tag with nothing open is swallowed without effect; the depth never goes below
        // zero.
        if (lower == "/b") {
            if (bold_ > 0) --bold_;
            return true;
        }
        if (lower == "/color") {
            if (!colors_.empty()) colors_.pop_back();
            return true;
        }
        if (lower == "/size") {
            if (!sizes_.empty()) sizes_.pop_back();
            return true;
        }
        if (lower.rfind("color", 0) == 0 && lower.size() > 5 && (lower[5] == '=' || lower[5] == ' ')) {
            size_t eq = t.find('=');
            if (eq == std::string_view::npos) return false;
            auto c = ParseColor(t.substr(eq + 1));
            if (!c) return false;
            colors_.push_back(*c);
            return true;
        }
        if (lower.rfind("size", 0) == 0 && lower.size() > 4 && (lower[4] == '=' || lower[4] == ' ')) {
            size_t eq = t.find('=');
            if (eq == std::string_view::npos) return false;
            std::string_view v = Unquote(t.substr(eq + 1));
            bool percent = !v.empty() && v.back() == '%';
            if (percent) v.remove_suffix(1);
            if (!percent && v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px") v.remove_suffix(2);
            float n = 0;
            if (!ParseFloat(v, n) || n <= 0) return false;
            // A percentage scales the size in force here, not always the base: 50% inside
            // <size=80> gives 40, and another 50% inside that gives 20.
            float px = percent ? CurrentSize() * n / 100.0f : n;
            sizes_.push_back(std::min(px, kMaxTagSize));
            return true;
        }
        if (lower.rfind("sprite", 0) == 0) {
            std::string_view rest = t.substr(6);
            int index = -1;
            std::string name;
            if (!rest.empty() && rest.front() == '=') {
                if (!ParseInt(rest.substr(1), index) || index < 0) return false;
            } else if (auto iv = Attribute(rest, "index")) {
                if (!ParseInt(*iv, index) || index < 0) return false;
            } else if (auto nv = Attribute(rest, "name")) {
                name = std::string(Unquote(*nv));
                if (name.empty()) return false;
                // The name is kept in the run too, so the run still counts as an icon if the index
                // comes back negative.
                index = InlineSpriteIndex(name);
            } else {
                return false;
            }
            RichRun r;
            r.color = colors_.empty() ? std::nullopt : std::optional<Color>(colors_.back());
            r.size = sizes_.empty() ? std::nullopt : std::optional<float>(sizes_.back());
            r.bold = bold_ > 0;
            r.spriteIndex = index;
            r.spriteName = name.empty() ? InlineSpriteName(index) : name;
            runs_.push_back(std::move(r));
            return true;
        }
        return false;
    }

    float CurrentSize() const { return sizes_.empty() ? base_ : sizes_.back(); }

    // A break is a run of its own, since IsLineBreak needs the text to be exactly "\n"; Append
    // never joins text to it.
    void Break() {
        RichRun r;
        r.text = "\n";
        Style(r);
        runs_.push_back(std::move(r));
    }

    void Style(RichRun& r) const {
        if (!colors_.empty()) r.color = colors_.back();
        if (!sizes_.empty()) r.size = sizes_.back();
        r.bold = bold_ > 0;
    }

    // Extends the last run when its style is the same, so a literal '<' or backslash, which
    // arrives as a separate piece, does not break up the text around it.
    void Append(const std::string& s) {
        RichRun probe;
        Style(probe);
        if (!runs_.empty()) {
            RichRun& last = runs_.back();
            if (!last.IsSprite() && !last.IsLineBreak() && last.color == probe.color &&
                last.size == probe.size && last.bold == probe.bold) {
                last.text += s;
                return;
            }
        }
        probe.text = s;
        runs_.push_back(std::move(probe));
    }

    float base_;
    std::vector<Color> colors_;
    std::vector<float> sizes_;
    int bold_ = 0;
    std::vector<RichRun> runs_;
};

}  // namespace

std::vector<RichRun> RichText::Parse(const std::string& text, float baseSize) {
    return Parser(baseSize).Run(text);
}

std::string RichText::StripTags(const std::string& text) {
    std::string out;
    for (auto& r : Parse(text))
        if (!r.IsSprite()) out += r.text;
    return out;
}

int RichText::CodePointCount(const std::string& s) {
    int n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped: "é" is C3 A9 and counts once.
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

// Returns where code point n + 1 starts, so the cut never falls inside a character: for "aéb" and
// n = 2 that is byte 3. With n at or past the count it is the whole length.
size_t RichText::CodePointPrefix(const std::string& s, int n) {
    if (n <= 0) return 0;
    int seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == n) return i;
            ++seen;
        }
    }
    return s.size();
}

// "<b>Hi</b>", a line break and an icon count 3: two letters, nothing for the break, one for the
// icon. Icons are tested first because their text is empty and would add nothing.
int RichText::VisibleCharacterCount(const std::vector<RichRun>& runs) {
    int n = 0;
    for (auto& r : runs) {
        if (r.IsSprite())
            ++n;
        else if (!r.IsLineBreak())
            n += CodePointCount(r.text);
    }
    return n;
}

int RichText::VisibleCharacterCount(const std::string& text) {
    return VisibleCharacterCount(Parse(text));
}

}  // namespace lk
