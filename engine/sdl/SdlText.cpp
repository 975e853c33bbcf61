/*
 * Text goes through three steps here: a command is laid out into lines of items, the items become
 * rendered glyph images, and the images become placed, tinted runs. LayoutFor caches the result of
 * BuildLayout, which calls LayoutAt at falling sizes until the text fits its box. Runs turns that
 * layout into target positions and asks GetTexture for the images, and Draw copies them to the
 * renderer. Measuring and rendering share GetFont, whose one font per weight changes size in
 * place, so a returned font must be used before the next request. The caches share the scratch
 * string key_ and a clock, and Collect drops what has gone unused.
 */
#include "engine/sdl/SdlText.h"

#include "engine/core/Log.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Sprites.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#if __has_include(<sys/mman.h>)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define LAIRKEEP_MAP_FONTS 1
#endif

namespace lk {

namespace {

// Bounds in target pixels for glyphs and inline icons alike, applied after scaling.
constexpr int kMinPx = 4, kMaxPx = 480;
constexpr double kKeepSeconds = 4;       // textures and layouts unused this long are freed
constexpr double kKeepFontSeconds = 20;  // fonts are dearer to open again

// Rounds before limiting: 13.4 gives 13, 2 gives 4 and 600 gives 480.
int ClampPx(float px) {
    return std::clamp(static_cast<int>(std::lround(px)), kMinPx, kMaxPx);
}

// Limits the channel to 0..1 first, so a value out of range cannot wrap in the byte; 0.5 gives
// 128.
Uint8 To8(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255));
}

// A word with the spaces after it, an icon, or a line break: the units that wrapping moves.
struct Atom {
    std::string word, spaces;
    std::string sprite;
    bool lineBreak = false;
    // Already scaled to the target and limited by ClampPx.
    int px = 0;
    bool bold = false;
    // When false the item takes the command's colour at draw time, which lets one cached layout
    // serve a text whose colour changes.
    bool hasColor = false;
    Color color;
    // Kept apart so that blanks at the end of a line count neither for wrapping nor for the line's
    // width.
    float wordW = 0, spaceW = 0;
    int chars = 0;
};

}  // namespace

// A font file's bytes for the life of the text drawer. Mapped from the disk where the system
// can, so that only the parts FreeType reads take memory, shared with the file cache; else read.
class SdlText::FontFile {
  public:
    // Tries the mapping first and reads the file into memory if that fails; null when neither
    // works.
    static std::shared_ptr<const FontFile> Open(const std::string& path) {
        auto file = std::make_shared<FontFile>();
        if (!file->Map(path) && !file->Read(path)) return nullptr;
        return file;
    }
    // Public because make_shared has to construct it; copying is barred since two owners would
    // unmap the same memory twice.
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile() {
#ifdef LAIRKEEP_MAP_FONTS
        if (mapped_) munmap(mapped_, size_);
#endif
    }
    const unsigned char* Data() const {
        return mapped_ ? static_cast<const unsigned char*>(mapped_) : read_.data();
    }
    size_t Size() const {
        return size_;
    }

  private:
    bool Map(const std::string& path) {
#ifdef LAIRKEEP_MAP_FONTS
        // The close-on-exec flag keeps the descriptor from leaking into programs started
        // meanwhile.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        void* p = MAP_FAILED;
        // An empty file cannot be mapped, and the size must fit an int because GetFont hands it to
        // SDL as one.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < INT_MAX)
            p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        // The mapping stays valid after its descriptor is closed.
        close(fd);
        if (p == MAP_FAILED) return false;
        mapped_ = p;
        size_ = static_cast<size_t>(st.st_size);
        return true;
#else
        (void)path;
        return false;
#endif
    }
    bool Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        if (!f) return false;
        read_.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        // Reading through stream iterators grows the vector in steps; this gives back the spare
        // room, as the bytes stay for as long as the object does.
        read_.shrink_to_fit();
        size_ = read_.size();
        // The same size limits as for a mapped file; on failure Open discards the object.
        return size_ > 0 && size_ < INT_MAX;
    }
    void* mapped_ = nullptr;
    std::vector<unsigned char> read_;
    size_t size_ = 0;
};

// Loads only the font files' bytes; SDL_ttf opens a font at the first GetFont, so it must be
// initialized by then. The regular weight is required: without it HasFonts stays false and Runs
// yields nothing. A missing bold shares the regular file's bytes.
SdlText::SdlText(SDL_Renderer* renderer, Log* log) : renderer_(renderer), log_(log) {
    std::vector<std::string> looked;
    // Both searches add to the same list, so the error message names the paths tried for either
    // weight.
    std::string reg = FindFontFile(false, &looked), bold = FindFontFile(true, &looked);
    if (!reg.empty()) regular_ = FontFile::Open(reg);
    if (!regular_) {
        std::string where;
        for (auto& l : looked) where += (where.empty() ? "" : ", ") + l;
        std::string msg = "No font for the game's texts (install fonts-dejavu-core); looked for " + where;
        if (log_)
            log_->Error(msg);
        else
            SDL_Log("%s", msg.c_str());
        return;
    }
    if (!bold.empty()) bold_ = FontFile::Open(bold);
    if (!bold_) bold_ = regular_;
}

// Fonts are closed here in the body because they still read from the FontFile bytes, which go when
// the members are destroyed afterwards. The renderer must still exist at this point, since its
// textures are destroyed too.
SdlText::~SdlText() {
    DropTextures();
    for (Font& f : fonts_)
        if (f.font) TTF_CloseFont(f.font);
}

// Returns the first candidate that can be opened, in the order the directories are added; the
// contents are not checked. The list in `looked` includes the path that was found.
std::string SdlText::FindFontFile(bool bold, std::vector<std::string>* looked) {
    const std::string file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::vector<std::string> dirs = {"/usr/share/fonts/truetype/dejavu/"};
    // SDL allocates this string, so it must be given back with SDL_free. It ends in a path
    // separator, so none is added; on null the directory is left out.
    if (char* base = SDL_GetBasePath()) {
        dirs.push_back(std::string(base) + "content/fonts/");
        SDL_free(base);
    }
#ifdef LAIRKEEP_CONTENT_DIR
    dirs.push_back(std::string(LAIRKEEP_CONTENT_DIR) + "/fonts/");
#endif
    for (auto& d : dirs) {
        std::string path = d + file;
        if (looked) looked->push_back(path);
        std::ifstream f(path, std::ios::binary);
        if (f.good()) return path;
    }
    return "";
}

// Seconds on SDL's 64-bit tick counter, which does not jump with the wall clock, so ages computed
// from it stay meaningful.
double SdlText::Now() const {
    return static_cast<double>(SDL_GetTicks64()) / 1000.0;
}

// Keeps one open font per weight and resizes it when another size is asked for. The pointer is
// usually the same object as before, so a caller holding it across a call with a different size
// would read the new size's metrics. Null means there are no fonts or the opening failed; the slot
// then stays empty and the next call tries again.
TTF_Font* SdlText::GetFont(int px, bool bold) {
    if (!HasFonts()) return nullptr;
    Font& slot = fonts_[bold ? 1 : 0];
    if (slot.font && slot.px != px) {
        // The same as a font opened at that size: opening sets its size the same way.
        if (TTF_SetFontSize(slot.font, px) != 0) {
            // A font that refuses the new size is closed, and the block below opens it afresh at
            // that size.
            TTF_CloseFont(slot.font);
            slot.font = nullptr;
        } else {
            slot.px = px;
        }
    }
    if (!slot.font) {
        const FontFile& file = bold ? *bold_ : *regular_;
        // SDL reads these bytes in place without copying them, so the FontFile must outlive the
        // font.
        SDL_RWops* rw = SDL_RWFromConstMem(file.Data(), static_cast<int>(file.Size()));
        // The 1 hands the stream over to SDL_ttf, which closes it together with the font.
        TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
        if (!f) {
            if (log_) log_->Error(std::string("Cannot open the font: ") + TTF_GetError());
            return nullptr;
        }
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        slot.font = f;
        slot.px = px;
    }
    // Refreshed on every successful request, so Collect closes a weight only after it has been
    // idle.
    slot.lastUsed = Now();
    return slot.font;
}

// Width in target pixels, cached by text, size and weight. It overwrites key_, so a caller must be
// done with its own key before calling this.
float SdlText::Measure(const std::string& s, int px, bool bold) {
    if (s.empty()) return 0;
    char buf[16];
    // The control character keeps digits ending the text apart from the size. Without it "Lv 1" at
    // 18 and "Lv 11" at 8 would both give "Lv 118r" and share one width.
    std::snprintf(buf, sizeof buf, "\x1f%d%c", px, bold ? 'b' : 'r');
    key_.assign(s);
    key_ += buf;
    auto it = measures_.find(key_);
    if (it != measures_.end()) return it->second;
    int w = 0, h = 0;
    TTF_Font* f = GetFont(px, bold);
    if (f) TTF_SizeUTF8(f, s.c_str(), &w, &h);
    measures_[key_] = static_cast<float>(w);
    return static_cast<float>(w);
}

// Finds or renders the image of one run. The cache owns the result, and the pointer survives later
// insertions because the map does not move its elements; it ends when Collect or DropTextures
// removes the entry. Null when the font, the rendering or the texture creation fails.
SdlText::Texture* SdlText::GetTexture(const std::string& text, int px, bool bold, int outlinePx, Color fill,
                                      Color rim) {
    char buf[96];
    // Outlined images have their colours baked in, so fill and rim belong to the key. The fill's
    // alpha is left out, as Runs applies it when placing the image. Plain images are white and
    // need just the size and weight.
    if (outlinePx > 0)
        std::snprintf(buf, sizeof buf, "\x1f%d%c|%d|%02x%02x%02x|%02x%02x%02x%02x", px, bold ? 'b' : 'r',
                      outlinePx, To8(fill.r), To8(fill.g), To8(fill.b), To8(rim.r), To8(rim.g), To8(rim.b),
                      To8(rim.a));
    else
        std::snprintf(buf, sizeof buf, "\x1f%d%c", px, bold ? 'b' : 'r');
    key_.assign(text);
    key_ += buf;
    auto it = textures_.find(key_);
    if (it != textures_.end()) {
        it->second.lastUsed = Now();
        return &it->second;
    }
    const std::string key = key_;
    TTF_Font* f = GetFont(px, bold);
    if (!f) return nullptr;
    // White, because a colour multiplied onto white comes out as that colour.
    SDL_Surface* raw = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return nullptr;
    // The loops below read a pixel as 32 bits with its alpha in the top byte, which this format
    // guarantees.
    SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!glyphs) return nullptr;
    SDL_Surface* s = glyphs;
    int pad = 0;
    if (outlinePx > 0) {
        // The rim is the glyphs' coverage spread over a disc, with the fill laid over it.
        pad = outlinePx;
        // Room for the rim on all four sides: 40 by 20 glyphs with a rim of 2 give 44 by 24.
        const int gw = glyphs->w, gh = glyphs->h, W = gw + 2 * pad, Hh = gh + 2 * pad;
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, W, Hh, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out) {
            std::vector<uint8_t> cov(static_cast<size_t>(W) * Hh, 0), spread(cov.size(), 0);
            for (int y = 0; y < gh; ++y) {
                // Rows are stepped by pitch, in bytes, since a surface row may be longer than its
                // visible pixels.
                const auto* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(glyphs->pixels) + static_cast<ptrdiff_t>(y) * glyphs->pitch);
                for (int x = 0; x < gw; ++x) cov[static_cast<size_t>(y + pad) * W + x + pad] = row[x] >> 24;
            }
            // Builds the disc row by row: hw is its half width at distance dy from the centre,
            // with 0.35 added to round out the shape. With pad 2, rows 0 and ±1 get 2 and rows ±2
            // get 0, so the widths are 1, 5, 5, 5, 1.
            for (int dy = -pad; dy <= pad; ++dy) {
                int hw = static_cast<int>(std::sqrt(static_cast<float>(pad * pad - dy * dy)) + 0.35f);
                // The bounds keep both y and y + dy inside the image.
                for (int y = std::max(0, -dy); y < Hh && y + dy < Hh; ++y) {
                    const uint8_t* src = &cov[static_cast<size_t>(y + dy) * W];
                    uint8_t* dst = &spread[static_cast<size_t>(y) * W];
                    for (int x = 0; x < W; ++x) {
                        if (!src[x]) continue;
                        // Takes the strongest coverage within reach rather than a sum, so
                        // overlapping glyph edges do not thicken the rim.
                        for (int k = std::max(0, x - hw), e = std::min(W - 1, x + hw); k <= e; ++k)
                            dst[k] = std::max(dst[k], src[x]);
                    }
                }
            }
            const float rimA = Clamp01(rim.a);
            for (int y = 0; y < Hh; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                                        static_cast<ptrdiff_t>(y) * out->pitch);
                for (int x = 0; x < W; ++x) {
                    float af = cov[static_cast<size_t>(y) * W + x] / 255.0f;
                    float ao = spread[static_cast<size_t>(y) * W + x] / 255.0f * rimA;
                    // Fill over rim: the rim shows through where the fill does not cover. With af
                    // 0.5 and ao 1, a is 1 and the colour is half fill, half rim.
                    float a = af + ao * (1 - af);
                    // Avoids dividing by zero below where neither fill nor rim reaches.
                    if (a <= 0) {
                        row[x] = 0;
                        continue;
                    }
                    // Divided by the total alpha because SDL's blend mode expects colours not yet
                    // multiplied by it.
                    float kr = (fill.r * af + rim.r * ao * (1 - af)) / a,
                          kg = (fill.g * af + rim.g * ao * (1 - af)) / a,
                          kb = (fill.b * af + rim.b * ao * (1 - af)) / a;
                    row[x] = (uint32_t(To8(a)) << 24) | (uint32_t(To8(kr)) << 16) | (uint32_t(To8(kg)) << 8) |
                             To8(kb);
                }
            }
            SDL_FreeSurface(glyphs);
            s = out;
        } else {
            pad = 0;
        }
    }
    if (!renderer_) {
        // Kept as it is, for our own rasterizer to copy.
        Texture entry{nullptr, s, s->w, s->h, pad, Now()};
        return &(textures_[key] = entry);
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    // The dimensions are read before the surface is freed. The texture holds its own copy of the
    // pixels, so the surface goes whether or not the creation worked.
    Texture entry{t, nullptr, s->w, s->h, pad, Now()};
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return &(textures_[key] = entry);
}

// Lays the text out at one font size and tells whether it fits the box. It splits the runs into
// atoms, gathers atoms into lines, then merges neighbours into items and sets their heights. `out`
// is filled even when the answer is no, because BuildLayout keeps the last attempt for a text that
// never fits.
bool SdlText::LayoutAt(const TextCommand& cmd, float scale, float size, Layout& out) {
    out.lines.clear();
    out.fontSize = size;
    const float toPx = scale * cmd.scale.y;  // target pixels per canvas pixel of font size
    // Shrinks sizes set inside the text along with the base size: a 20 text tried at 15 gives
    // 0.75, so a run of 32 becomes 24. A font size of zero must not be divided by.
    const float factor = cmd.fontSize > 0 ? size / cmd.fontSize : 1;
    const float boxW = cmd.box.w * scale, boxH = cmd.box.h * scale;

    std::vector<Atom> atoms;
    std::vector<RichRun> runs;
    if (cmd.richText) {
        runs = RichText::Parse(cmd.text, cmd.fontSize);
    } else {
        runs.emplace_back();
        runs.back().text = cmd.text;
    }
    for (const RichRun& r : runs) {
        Atom proto;
        proto.px = ClampPx(r.size.value_or(cmd.fontSize) * factor * toPx);
        proto.bold = r.bold || cmd.bold;
        proto.hasColor = r.color.has_value();
        proto.color = r.color.value_or(Color{});
        if (r.IsLineBreak()) {
            proto.lineBreak = true;
            atoms.push_back(proto);
            continue;
        }
        if (r.IsSprite()) {
            if (r.spriteName.empty()) continue;  // an index that names no icon shows nothing
            proto.sprite = r.spriteName;
            // The icon's square plus 6% of its size on either side: at 50 pixels it takes 56, with
            // the image starting 3 in.
            proto.wordW = proto.px * 1.12f;
            // The typewriter counts an icon as one character.
            proto.chars = 1;
            atoms.push_back(proto);
            continue;
        }
        const std::string& s = r.text;
        size_t i = 0;
        // Cuts "5 gold" into "5" with one space and "gold". A blank at the start gives an atom
        // with an empty word, so every pass moves forward.
        while (i < s.size()) {
            size_t w = i;
            while (w < s.size() && s[w] != ' ' && s[w] != '\t') ++w;
            size_t e = w;
            while (e < s.size() && (s[e] == ' ' || s[e] == '\t')) ++e;
            Atom a = proto;
            a.word = s.substr(i, w - i);
            // A tab becomes a single space.
            a.spaces = std::string(e - w, ' ');
            a.wordW = Measure(a.word, a.px, a.bold);
            a.spaceW = Measure(a.spaces, a.px, a.bold);
            a.chars = RichText::CodePointCount(a.word) + static_cast<int>(a.spaces.size());
            atoms.push_back(std::move(a));
            i = e;
        }
    }

    // Break into lines. Atoms with no space between them (a number and its coin) move together.
    struct Placed {
        // Points into `atoms`, which must therefore not grow once the lines are being built.
        const Atom* atom;
        float x;
    };
    // Starts with one line, so a layout without atoms still gets a height.
    std::vector<std::vector<Placed>> lines(1);
    std::vector<float> widths(1, 0.0f);
    float x = 0;
    for (size_t i = 0; i < atoms.size();) {
        if (atoms[i].lineBreak) {
            lines.emplace_back();
            widths.push_back(0);
            x = 0;
            ++i;
            continue;
        }
        // Gathers a chain that must not be split, up to the first atom followed by blanks, a line
        // break or the end. For "12", a coin and " left", the chain is the number, the coin and an
        // empty word holding the blank; "left" starts the next one.
        size_t j = i;
        float chainW = 0;
        while (j < atoms.size() && !atoms[j].lineBreak) {
            bool last = j + 1 >= atoms.size() || atoms[j + 1].lineBreak || !atoms[j].spaces.empty();
            chainW += atoms[j].wordW + (last ? 0 : atoms[j].spaceW);
            ++j;
            if (last) break;
        }
        // A chain at the start of a line stays there even when it is too wide, which avoids an
        // empty line; the width test at the end then reports that the text does not fit. The half
        // pixel absorbs rounding.
        if (cmd.wrap && !lines.back().empty() && x + chainW > boxW + 0.5f) {
            lines.emplace_back();
            widths.push_back(0);
            x = 0;
        }
        for (size_t k = i; k < j; ++k) {
            lines.back().push_back({&atoms[k], x});
            // The line's width stops at its last word while x moves on past the blanks. After a 40
            // wide word and a 5 wide space the width is 40 and the next atom starts at 45, so
            // centring and right alignment ignore trailing blanks.
            widths.back() = x + atoms[k].wordW;
            x += atoms[k].wordW + atoms[k].spaceW;
        }
        i = j;
    }

    // Merge neighbours of one style into items and measure the lines.
    int chars = 0;
    // The command's own size and weight give the height of empty lines. The skip is read at once,
    // because later GetFont calls may resize this font.
    int basePx = ClampPx(size * toPx);
    TTF_Font* baseFont = GetFont(basePx, cmd.bold);
    float baseSkip = baseFont ? static_cast<float>(TTF_FontLineSkip(baseFont)) : basePx * 1.17f;
    out.width = 0;
    out.height = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        Line line;
        line.width = widths[li];
        float ascent = 0, descent = 0;
        for (auto& p : lines[li]) {
            const Atom& a = *p.atom;
            if (!a.sprite.empty()) {
                Item it;
                it.sprite = a.sprite;
                it.px = a.px;
                it.x = p.x + a.px * 0.06f;
                it.w = it.h = static_cast<float>(a.px);
                it.firstChar = chars;
                it.charCount = 1;
                chars += 1;
                line.items.push_back(std::move(it));
                // Icons sit on the text's baseline: at 50 pixels, 43 lie above it and 7 below,
                // with 10 kept free below.
                ascent = std::max(ascent, a.px * 0.86f);
                descent = std::max(descent, a.px * 0.2f);
                continue;
            }
            TTF_Font* f = GetFont(a.px, a.bold);
            if (f) {
                ascent = std::max(ascent, static_cast<float>(TTF_FontAscent(f)));
                // Line skip less ascent, so the font's gap between lines is counted as part of the
                // descent.
                descent = std::max(descent, static_cast<float>(TTF_FontLineSkip(f) - TTF_FontAscent(f)));
            }
            // Neighbouring words in one style join into one item and so need one image. An icon or
            // a change of size, weight or colour starts a new one.
            bool merge = !line.items.empty() && line.items.back().sprite.empty() &&
                         line.items.back().px == a.px && line.items.back().bold == a.bold &&
                         line.items.back().hasColor == a.hasColor && line.items.back().color == a.color;
            if (!merge) {
                Item it;
                it.px = a.px;
                it.bold = a.bold;
                it.hasColor = a.hasColor;
                it.color = a.color;
                it.x = p.x;
                it.firstChar = chars;
                line.items.push_back(std::move(it));
            }
            Item& it = line.items.back();
            it.text += a.word;
            it.text += a.spaces;
            it.charCount += a.chars;
            chars += a.chars;
        }
        if (line.items.empty()) {
            line.height = baseSkip;
        } else {
            line.height = ascent + descent;
            // A second pass, since the tallest ascent is known only after the whole line. Items
            // are pushed down to share a baseline: in a line with ascent 30, a font with ascent 20
            // gets y 10.
            for (auto& it : line.items) {
                if (!it.sprite.empty()) {
                    it.y = ascent - it.px * 0.86f;
                    continue;
                }
                TTF_Font* f = GetFont(it.px, it.bold);
                it.y = f ? ascent - TTF_FontAscent(f) : 0;
                // Measured anew, because the item now holds the joined words and their blanks.
                it.w = Measure(it.text, it.px, it.bold);
                it.h = f ? static_cast<float>(TTF_FontHeight(f)) : it.px * 1.17f;
            }
        }
        out.width = std::max(out.width, line.width);
        out.height += line.height;
        out.lines.push_back(std::move(line));
    }
    return out.width <= boxW + 0.5f && out.height <= boxH + 0.5f;
}

// Finds a size that fits, starting from the command's own. On overflow `out` holds the last
// attempt and Runs cuts it to the box.
void SdlText::BuildLayout(const TextCommand& cmd, float scale, Layout& out) {
    float size = std::max(1.0f, cmd.fontSize);
    // Keeps the lower limit between 1 and the starting size, so a minimum above the font size
    // means no shrinking.
    float minSize = std::clamp(cmd.minFontSize, 1.0f, size);
    // The lower bound keeps the division below finite when the scale is zero.
    float toPx = std::max(1e-4f, scale * cmd.scale.y);
    // Shrink from the text's size towards its smallest until it fits; past that it is clipped.
    for (int guard = 0; guard < 64; ++guard) {
        if (LayoutAt(cmd, scale, size, out)) {
            out.overflow = false;
            return;
        }
        if (size <= minSize) break;
        // Steps down by 7% or one target pixel, whichever is more, as a smaller step might round
        // to the same size. At one pixel per unit, 20 goes to 18.6 and 10 goes to 9. The outer
        // maximum makes the smallest size itself get tried.
        size = std::max(minSize, std::min(size * 0.93f, size - 1.0f / toPx));
    }
    out.overflow = true;
}

// The returned reference stays valid until Collect erases the entry, as adding other layouts does
// not move it.
const SdlText::Layout& SdlText::LayoutFor(const TextCommand& cmd, float scale) {
    char buf[160];
    // Holds what affects the line breaks and sizes, in target pixels. Position, alignment, colours
    // and outline are applied later in Runs, so a text that moves or fades reuses its layout. A
    // new field that changes the layout must be added here.
    std::snprintf(buf, sizeof buf, "\x1f%.1f|%.1f|%.2f|%.2f|%.3f|%d%d", cmd.box.w * scale, cmd.box.h * scale,
                  cmd.fontSize, cmd.minFontSize, scale * cmd.scale.y, cmd.bold ? 1 : 0, cmd.wrap ? 1 : 0);
    // Marks plain text, so that the same string read as rich text gets a layout of its own.
    key_.assign(cmd.richText ? "" : "\x1e");
    key_ += cmd.text;
    key_ += buf;
    auto it = layouts_.find(key_);
    if (it == layouts_.end()) {
        // The map copies the key before BuildLayout runs, which matters because Measure overwrites
        // key_.
        it = layouts_.emplace(key_, Layout{}).first;
        BuildLayout(cmd, scale, it->second);
    }
    it->second.lastUsed = Now();
    return it->second;
}

// Collects the runs and copies them in order. Without a renderer it still fills `icons` but draws
// no text.
void SdlText::Draw(const TextCommand& cmd, float scale, Vec2 offset, const SDL_Rect* clip, DrawList& icons) {
    runs_.clear();
    Runs(cmd, scale, offset, clip, icons, runs_);
    if (!renderer_) return;
    bool clipped = false;
    for (const Run& r : runs_) {
        if (!r.texture) continue;
        // Runs of one command share the same clip, so setting it once is enough; the caller's clip
        // is put back after the loop.
        if (r.clipped && !clipped) {
            SDL_RenderSetClipRect(renderer_, &r.clip);
            clipped = true;
        }
        // Set before every copy, because texts of different colours may share one cached texture.
        SDL_SetTextureColorMod(r.texture, r.mod.r, r.mod.g, r.mod.b);
        SDL_SetTextureAlphaMod(r.texture, r.mod.a);
        SDL_RenderCopy(renderer_, r.texture, nullptr, &r.dst);
    }
    if (clipped) SDL_RenderSetClipRect(renderer_, clip);
}

// Places the cached layout on the target and appends an entry for each visible piece of text;
// icons go to their own list. A limit of zero visible characters shows nothing, a negative one
// shows everything.
void SdlText::Runs(const TextCommand& cmd, float scale, Vec2 offset, const SDL_Rect* clip, DrawList& icons,
                   std::vector<Run>& out) {
    if (!HasFonts() || cmd.text.empty() || cmd.maxVisibleCharacters == 0) return;
    const Layout& lay = LayoutFor(cmd, scale);
    const float bx = cmd.box.x * scale + offset.x, by = cmd.box.y * scale + offset.y;
    const float bw = cmd.box.w * scale, bh = cmd.box.h * scale;
    float y = by;
    // 1 centres and 2 aligns to the bottom; other values leave the text at the top.
    if (cmd.vAlign == 1) y = by + (bh - lay.height) / 2;
    if (cmd.vAlign == 2) y = by + bh - lay.height;

    // Only a text that cannot fit is cut to its box, so outlines may spill over a little.
    Run proto;
    // Without a clip, a rectangle too large to cut anything. It starts at half of INT_MIN so that
    // its far edge still fits an int.
    proto.clip = clip ? *clip : SDL_Rect{INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX};
    if (lay.overflow) {
        SDL_Rect box{static_cast<int>(std::floor(bx)), static_cast<int>(std::floor(by)),
                     static_cast<int>(std::ceil(bw)), static_cast<int>(std::ceil(bh))};
        SDL_Rect r = box;
        // A box wholly outside the clip in force leaves nothing to show, so its icons are skipped
        // as well.
        if (clip && !SDL_IntersectRect(clip, &box, &r)) return;
        proto.clip = r;
        proto.clipped = true;
    }

    const int visible = cmd.maxVisibleCharacters < 0 ? INT_MAX : cmd.maxVisibleCharacters;
    const float owF = cmd.outlineColor.a > 0.002f ? cmd.outlineWidth * scale * cmd.scale.y : 0;
    // Widths under 0.35 pixels give no outline; others are rounded and kept within 1 to 12, so 0.4
    // becomes 1 and 30 becomes 12.
    const int ow = owF >= 0.35f ? std::min(12, std::max(1, static_cast<int>(std::lround(owF)))) : 0;
    std::string shown;
    for (const Line& line : lay.lines) {
        float x = bx;
        if (cmd.hAlign == 1) x = bx + (bw - line.width) / 2;
        if (cmd.hAlign == 2) x = bx + bw - line.width;
        for (const Item& it : line.items) {
            // Items are numbered in reading order, so the rest of this line is hidden too, and
            // later lines stop at their first item.
            if (it.firstChar >= visible) break;
            if (!it.sprite.empty()) {
                DrawSprite(icons, it.sprite, Affine{}, {x + it.x, y + it.y, it.w, it.h},
                           Color{1, 1, 1, cmd.color.a});
                continue;
            }
            // Shows part of the item: with first character 10, count 8 and limit 13, three
            // characters remain. The prefix is a byte length, so a multi-byte character is not
            // split.
            if (it.firstChar + it.charCount > visible)
                shown.assign(it.text, 0, RichText::CodePointPrefix(it.text, visible - it.firstChar));
            else
                shown.assign(it.text);
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            // Trailing blanks were dropped above, so an item of blanks alone has nothing to
            // render.
            if (shown.empty()) continue;
            Color c =
                it.hasColor ? Color{it.color.r, it.color.g, it.color.b, it.color.a * cmd.color.a} : cmd.color;
            // Nearly invisible text is skipped, which also keeps the division by c.a below away
            // from zero.
            if (c.a <= 0.002f) continue;
            Texture* t;
            Run run = proto;
            if (ow > 0) {
                // The rim's strength relative to the fill's, so fading the text needs no new texture.
                Color rim = cmd.outlineColor;
                // The alpha set on the run multiplies the rim again: a rim of 0.3 on a fill of 0.6
                // is baked as 0.5 and drawn at 0.3. The limit of 1 means the rim cannot be
                // stronger than the fill.
                rim.a = Clamp01(rim.a / c.a);
                t = GetTexture(shown, it.px, it.bold, ow, c, rim);
            } else {
                t = GetTexture(shown, it.px, it.bold, 0, {}, {});
                // Tints the white image. Outlined ones keep a white tint, since their colours are
                // already in the pixels.
                run.mod = {To8(c.r), To8(c.g), To8(c.b), 255};
            }
            if (!t) continue;
            run.mod.a = To8(c.a);
            run.texture = t->tex;
            run.surface = t->surface;
            // Moves the image back by its rim, so the glyphs land in the same place with or
            // without an outline.
            run.dst = {static_cast<int>(std::round(x + it.x)) - t->pad,
                       static_cast<int>(std::round(y + it.y)) - t->pad, t->w, t->h};
            out.push_back(run);
        }
        y += line.height;
    }
}

// Does its work at most once a second, however often it is called. It ends the validity of runs
// and layout references handed out earlier, so it belongs between frames, not between Runs and the
// drawing of its result.
void SdlText::Collect() {
    double now = Now();
    if (now - lastCollect_ < 1) return;
    lastCollect_ = now;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (now - it->second.lastUsed > kKeepSeconds) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            if (it->second.surface) SDL_FreeSurface(it->second.surface);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = layouts_.begin(); it != layouts_.end();)
        it = now - it->second.lastUsed > kKeepSeconds ? layouts_.erase(it) : std::next(it);
    for (Font& f : fonts_)
        if (f.font && now - f.lastUsed > kKeepFontSeconds) {
            // Only the opened font goes; the file's bytes stay, and GetFont opens it again when
            // needed.
            TTF_CloseFont(f.font);
            f.font = nullptr;
        }
    // Widths are cheap to remeasure; a counter that ticks every frame would grow this forever.
    if (measures_.size() > 20000) measures_.clear();
}

// Layouts, widths and fonts are kept, as they do not depend on the renderer; the images are
// rendered again on demand.
void SdlText::DropTextures() {
    for (auto& [k, t] : textures_) {
        if (t.tex) SDL_DestroyTexture(t.tex);
        if (t.surface) SDL_FreeSurface(t.surface);
    }
    textures_.clear();
}

}  // namespace lk
