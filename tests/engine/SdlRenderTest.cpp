/*
 * Checks the SDL drawing code by looking at the pixels and layouts it produces. Scene tests build
 * nodes, have RenderToPng write a picture into a scratch directory and read it back to compare
 * colours at worked-out points. Painter tests draw straight into a memory surface through a
 * software renderer, and text tests inspect line layouts and rendered runs without a window.
 * Backend tests push made-up SDL events into the queue, pump them through to the input system and
 * look at the effect on a button, the pause callback and the window's surface.
 */
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/sdl/SdlText.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/SceneDraw.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/Widgets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace lk {
namespace {

// Channels are plain ints from 0 to 255, so EXPECT_NEAR can take differences without unsigned
// wrap-around.
struct Rgb {
    int r, g, b;
};

// A screenshot read back from disk.
class Png {
  public:
    // Whatever format the file has, the pixels are converted to ARGB8888, because At picks the
    // channels out by fixed shifts. If loading or converting fails, s_ stays null; the other
    // readers dereference it, so a test must check Ok() first.
    explicit Png(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Png() {
        if (s_) SDL_FreeSurface(s_);
    }
    bool Ok() const { return s_ != nullptr; }
    int W() const { return s_->w; }
    int H() const { return s_->h; }
    Rgb At(int x, int y) const {
        // A row may be longer in memory than its visible pixels, so the row step is the pitch, in
        // bytes, divided by the 4 bytes of a pixel, and not the width. There is no bounds check: x
        // and y must lie inside the picture.
        uint32_t p = static_cast<const uint32_t*>(s_->pixels)[y * (s_->pitch / 4) + x];
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
    }
    // Pixels in the rectangle brighter than `level` on every channel.
    int Bright(int x0, int y0, int x1, int y1, int level = 200) const {
        // The right and bottom edges are excluded, so (0, 0, 540, 500) reads columns 0 to 539 and
        // rows 0 to 499. A pixel equal to `level` does not count.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgb c = At(x, y);
                n += c.r > level && c.g > level && c.b > level;
            }
        return n;
    }
    // Looks at every second pixel of every second row, about a quarter of the picture, which is
    // plenty to tell a drawn frame from a blank one. Alpha is dropped before comparing.
    size_t DistinctColours() const {
        std::set<uint32_t> seen;
        for (int y = 0; y < H(); y += 2)
            for (int x = 0; x < W(); x += 2) {
                Rgb c = At(x, y);
                seen.insert(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b));
            }
        return seen.size();
    }

  private:
    SDL_Surface* s_ = nullptr;
};

// `hex` is 0xRRGGBB. The tolerance applies to each channel by itself and leaves room for rounding
// in blending and conversion.
void ExpectNear(Rgb c, uint32_t hex, int tol = 4) {
    EXPECT_NEAR(c.r, static_cast<int>((hex >> 16) & 0xff), tol);
    EXPECT_NEAR(c.g, static_cast<int>((hex >> 8) & 0xff), tol);
    EXPECT_NEAR(c.b, static_cast<int>(hex & 0xff), tol);
}

// GoogleTest makes a new fixture for each test, so each starts with an empty scene and its own
// scratch directory, and pictures of the same name cannot collide between tests.
class SdlRenderTest : public ::testing::Test {
  protected:
    SdlRenderTest() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lk-render-XXXXXX").string();
        // mkdtemp overwrites the X's in place, which is why it gets the string's own writable
        // buffer. On failure dir_ stays empty.
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
    }
    ~SdlRenderTest() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor. The
        // check for empty skips the removal when no directory was made.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }

    // `position` is the middle of the node, not its corner: a node at (400, 400) of size 400 x 200
    // spans x 200 to 600 and y 300 to 500 on the canvas.
    Node* Make(const char* name, Vec2 pos, Vec2 size, Node* parent = nullptr) {
        Node* n = ctx.GetScene().CreateNode(name, parent);
        n->position = pos;
        n->size = size;
        return n;
    }
    Text* Label(const char* text, Vec2 pos, Vec2 size, float fontSize) {
        auto* t = Make("label", pos, size)->AddComponent<Text>();
        t->text = text;
        t->fontSize = fontSize;
        // With the smallest size equal to the wanted one the text cannot shrink to fit, so the
        // pixel counts below depend on the size the test asked for.
        t->minFontSize = fontSize;
        t->bold = true;
        return t;
    }

    GameContext ctx;
    std::string dir_;
};

TEST_F(SdlRenderTest, ScreenshotShowsTheRectAndTheTextWhereTheyAre) {
    ASSERT_FALSE(dir_.empty());
    Node* card = Make("card", {400, 400}, {400, 200});
    auto* img = card->AddComponent<Image>();
    img->color = Color::RGB(0xe04040);
    img->shape = Shape::RoundedRect;
    // At half size this box becomes x 70 to 470 and y 550 to 650, exactly the rectangle searched
    // for bright pixels below.
    Label("Lairkeep", {540, 1200}, {800, 200}, 100);

    ASSERT_TRUE(SdlBackend::RenderToPng(ctx, Path("shot.png"), 540, 960));
    EXPECT_EQ(ctx.log.ErrorCount(), 0);
    Png png(Path("shot.png"));
    ASSERT_TRUE(png.Ok());
    ASSERT_EQ(png.W(), 540);
    ASSERT_EQ(png.H(), 960);
    // The canvas is at half size: the card covers (100..300, 150..250).
    ExpectNear(png.At(200, 200), 0xe04040);
    // Ten pixels in from the card's top-left corner on both axes: far enough inside that the
    // rounding must not reach it. The background points at x = 310 and y = 260 are ten pixels past
    // the right and bottom edges.
    ExpectNear(png.At(110, 160), 0xe04040);
    ExpectNear(png.At(50, 50), SdlBackend::kBackground);
    ExpectNear(png.At(310, 200), SdlBackend::kBackground);
    ExpectNear(png.At(200, 260), SdlBackend::kBackground);
    // White letters in the label's box, none elsewhere.
    EXPECT_GT(png.Bright(70, 550, 470, 650), 1000);
    // The card lies in this area too but does not count, since its green and blue are only 0x40,
    // far below the level of 200.
    EXPECT_EQ(png.Bright(0, 0, 540, 500), 0);
    EXPECT_GT(png.DistinctColours(), 10u);  // not blank
}

TEST_F(SdlRenderTest, TheCanvasIsLetterboxedIntoOtherShapes) {
    auto* bg = Make("bg", {540, 960}, {1080, 1920})->AddComponent<Image>();
    bg->shape = Shape::Rect;
    bg->color = Color::RGB(0x2060a0);
    // The 1080 x 1920 canvas fits a 600 x 600 picture at the smaller of 600/1080 and 600/1920,
    // which is 0.3125. It is then 337.5 pixels wide and starts at x = 131.25, so x = 20 and x =
    // 580 fall in the side bars, while y = 2 is already canvas.
    ASSERT_TRUE(SdlBackend::RenderToPng(ctx, Path("square.png"), 600, 600));
    Png png(Path("square.png"));
    ASSERT_TRUE(png.Ok());
    ExpectNear(png.At(300, 300), 0x2060a0);
    ExpectNear(png.At(300, 2), 0x2060a0);
    ExpectNear(png.At(20, 300), SdlBackend::kBackground);
    ExpectNear(png.At(580, 300), SdlBackend::kBackground);

    ScreenInfo s = SdlBackend::Letterbox(600, 600);
    EXPECT_FLOAT_EQ(s.scale, 600.0f / 1920);
    EXPECT_FLOAT_EQ(s.offsetX, (600 - 1080 * s.scale) / 2);
    EXPECT_FLOAT_EQ(s.offsetY, 0);
    // The screenshot leaves the window's mapping as it was.
    EXPECT_FLOAT_EQ(ctx.screen.scale, ScreenInfo{}.scale);
}

// SDL's software renderer takes some pairs of triangles for halves of a box; a diamond's
// fan is such a pair, and its corners must stay empty.
TEST_F(SdlRenderTest, DiamondsAreNotFilledOutToBoxes) {
    auto* d = Make("diamond", {540, 960}, {400, 400})->AddComponent<Image>();
    d->shape = Shape::Diamond;
    d->color = Color::RGB(0x4fd1ff);
    ASSERT_TRUE(SdlBackend::RenderToPng(ctx, Path("diamond.png"), 540, 960));
    Png png(Path("diamond.png"));
    ASSERT_TRUE(png.Ok());
    ExpectNear(png.At(270, 480), 0x4fd1ff);
    // In pixels the diamond has its middle at (270, 480) and reaches 100 each way. These points
    // are 80 off on both axes: inside the bounding box, but 80 + 80 is more than 100, so outside
    // the diamond.
    for (auto [x, y] : {std::pair{190, 400}, {350, 400}, {190, 560}, {350, 560}})
        ExpectNear(png.At(x, y), SdlBackend::kBackground);
}

// The same through SDL's own triangle filler, which a painter without a surface of its own
// uses on a software renderer: the pairs SDL would misread are kept apart.
TEST(SdlPainterTest, SdlsSoftwareFillerDrawsDiamondsToo) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    Log log;
    {
        // The painter lives in an inner block so that it is destroyed before the renderer it draws
        // with.
        SdlPainter painter(r, &log);
        DrawList dl;
        Image img;
        img.shape = Shape::Diamond;
        img.color = Color::RGB(0x4fd1ff);
        DrawImage(dl, img, Affine{}, {20, 20, 160, 160});
        painter.Clear(Color::RGB(SdlBackend::kBackground));
        painter.Render(dl, 1, {0, 0}, {0, 0, 200, 200});
        // SDL may hold drawing commands back in a batch. The flush carries them out, so that the
        // surface holds the finished pixels when they are read below.
        SDL_RenderFlush(r);
    }
    auto at = [&](int x, int y) {
        return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xffffff;
    };
    EXPECT_EQ(at(100, 100), 0x4fd1ffu);
    // The diamond is centred on (100, 100) and reaches 80 each way; these points are 60 off on
    // both axes, and 60 + 60 puts them outside it though inside its box.
    for (auto [x, y] : {std::pair{40, 40}, {160, 40}, {40, 160}, {160, 160}})
        EXPECT_EQ(at(x, y), SdlBackend::kBackground);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
}

// Upright icons become sprite commands for the painter's cache; turned ones stay triangles.
TEST(SdlPainterTest, IconsAreCachedByPixelSize) {
    DrawList dl;
    dl.SetDeferSprites(true);
    ASSERT_TRUE(DrawSprite(dl, "coin", Affine{}, {10, 20, 64, 64}, colors::White));
    ASSERT_EQ(dl.Sprites().size(), 1u);
    EXPECT_FLOAT_EQ(dl.Sprites()[0].box.x, 10);
    EXPECT_FLOAT_EQ(dl.Sprites()[0].box.w, 64);
    EXPECT_TRUE(dl.Indices().empty());
    // Turned by 30 degrees, the icon adds triangle indices, and the sprite count stays at the one
    // from the upright call.
    DrawSprite(dl, "coin", Affine::TRS({100, 100}, 30, {1, 1}), {0, 0, 64, 64}, colors::White);
    EXPECT_EQ(dl.Sprites().size(), 1u);
    EXPECT_FALSE(dl.Indices().empty());

    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    Log log;
    {
        // Here the painter is also handed the surface behind the renderer, unlike in the diamond
        // test above.
        SdlPainter painter(r, &log, s);
        DrawList two;
        two.SetDeferSprites(true);
        DrawSprite(two, "gem", Affine{}, {0, 0, 60, 60}, colors::White);
        DrawSprite(two, "gem", Affine{}, {100, 100, 60, 60}, Color{1, 1, 1, 0.5f});
        painter.Render(two, 1, {0, 0}, {0, 0, 200, 200});
        EXPECT_EQ(painter.IconTextureCount(), 1u);  // one rendering serves both, at any opacity
        SDL_RenderFlush(r);
    }
    auto at = [&](int x, int y) { return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; };
    // Both samples are the same spot of the gem, (30, 35) from its corner; the second gem is
    // simply moved by (100, 100). Any difference between them therefore comes from the opacity of
    // one half.
    uint32_t solid = at(30, 35), faded = at(130, 135);
    EXPECT_GT((solid & 0xff), 150u);  // the gem's blue
    EXPECT_LT((faded & 0xff), (solid & 0xff));
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
}

TEST_F(SdlRenderTest, TypewriterShowsOnlyTheFirstCharacters) {
    Text* t = Label("MMMMMMMM", {540, 960}, {1000, 200}, 120);
    int lit[3];
    // Nothing, three letters, and no limit at all, which is what -1 stands for.
    int limits[3] = {0, 3, -1};
    for (int i = 0; i < 3; ++i) {
        t->maxVisibleCharacters = limits[i];
        ASSERT_TRUE(SdlBackend::RenderToPng(ctx, Path("tw.png"), 540, 960));
        Png png(Path("tw.png"));
        ASSERT_TRUE(png.Ok());
        // The label's box covers rows 430 to 529 in the picture; the search takes 50 more rows
        // above and below.
        lit[i] = png.Bright(0, 380, 540, 580);
    }
    EXPECT_EQ(lit[0], 0);
    EXPECT_GT(lit[1], 0);
    // The letters are all alike, so three of eight should light about 0.375 of the full count,
    // safely under a half but not zero.
    EXPECT_LT(lit[1], lit[2] / 2);
}

TEST_F(SdlRenderTest, InlineIconsAndColoursArePainted) {
    Label("<color=#ff0000>RRRR</color><sprite index=10>", {540, 960}, {1000, 200}, 120);
    ASSERT_TRUE(SdlBackend::RenderToPng(ctx, Path("rich.png"), 540, 960));
    Png png(Path("rich.png"));
    ASSERT_TRUE(png.Ok());
    int red = 0, cyan = 0;
    // These rows are the label's box at half size: middle 480, 50 each way.
    for (int y = 430; y < 530; ++y)
        for (int x = 0; x < 540; ++x) {
            Rgb c = png.At(x, y);
            // The thresholds take only nearly pure colours, so edge pixels blended with the
            // background are left out. The cyan test caps red at 150, which keeps white from
            // counting as the gem.
            red += c.r > 200 && c.g < 60 && c.b < 60;
            cyan += c.b > 200 && c.g > 150 && c.r < 150;
        }
    EXPECT_GT(red, 200);
    EXPECT_GT(cyan, 100);  // the gem
}

// Layout through SDL_ttf on a software renderer, no window.
class SdlTextTest : public ::testing::Test {
  protected:
    SdlTextTest() {
        TTF_Init();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        text_ = std::make_unique<SdlText>(renderer_, &log_);
    }
    ~SdlTextTest() override {
        // The order matters: the text object goes first, while the renderer and SDL_ttf it uses
        // are still alive, then the renderer, then the surface it draws into. Left to the member's
        // own destruction, text_ would outlive all of them.
        text_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
        TTF_Quit();
    }
    TextCommand Cmd(const char* s, Rect box, float size, float minSize) {
        TextCommand c;
        c.text = s;
        c.box = box;
        c.fontSize = size;
        c.minFontSize = minSize;
        return c;
    }

    Log log_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlText> text_;
};

TEST_F(SdlTextTest, FindsTheGamesFont) {
    ASSERT_TRUE(text_->HasFonts());
    EXPECT_FALSE(SdlText::FindFontFile(false).empty());
    EXPECT_FALSE(SdlText::FindFontFile(true).empty());
}

TEST_F(SdlTextTest, ShrinksToFitThenClips) {
    // The half pixel allowed on top of the box in the checks below leaves room for rounding in the
    // measured sizes.
    auto fits = Cmd("A rather long label for a small box", {0, 0, 300, 60}, 60, 20);
    const auto& a = text_->LayoutFor(fits, 1);
    EXPECT_LT(a.fontSize, 60);
    EXPECT_GE(a.fontSize, 20);
    EXPECT_FALSE(a.overflow);
    EXPECT_LE(a.width, 300.5f);
    EXPECT_LE(a.height, 60.5f);

    auto roomy = Cmd("Short", {0, 0, 600, 200}, 60, 20);
    EXPECT_FLOAT_EQ(text_->LayoutFor(roomy, 1).fontSize, 60);

    auto hopeless = Cmd("Far too many words to ever fit in this tiny box at all", {0, 0, 100, 40}, 60, 30);
    // When even the smallest size does not fit, the layout stays at that size, here 30, and
    // reports the overflow instead of shrinking further.
    const auto& h = text_->LayoutFor(hopeless, 1);
    EXPECT_TRUE(h.overflow);
    EXPECT_FLOAT_EQ(h.fontSize, 30);
}

TEST_F(SdlTextTest, WrapsOnSpacesAndBreaksOnNewlines) {
    // Smallest and wanted size are both 40, so shrinking is ruled out and wrapping is the only way
    // to fit the width of 260.
    auto wrapped = Cmd("alpha beta gamma delta", {0, 0, 260, 400}, 40, 40);
    const auto& w = text_->LayoutFor(wrapped, 1);
    EXPECT_GE(w.lines.size(), 2u);
    for (auto& l : w.lines) EXPECT_LE(l.width, 260.5f);

    wrapped.wrap = false;
    wrapped.minFontSize = 10;
    const auto& one = text_->LayoutFor(wrapped, 1);
    EXPECT_EQ(one.lines.size(), 1u);
    EXPECT_LT(one.fontSize, 40);  // shrunk to fit on one line instead

    // The box is wide enough for both words on one line, so the second line can only come from the
    // newline.
    auto broken = Cmd("one\ntwo", {0, 0, 600, 400}, 40, 40);
    EXPECT_EQ(text_->LayoutFor(broken, 1).lines.size(), 2u);
}

TEST_F(SdlTextTest, ANumberKeepsItsIcon) {
    // The icon right after the number must not wrap away from it.
    auto c = Cmd("Price: 12345<sprite index=0>", {0, 0, 250, 400}, 40, 40);
    const auto& lay = text_->LayoutFor(c, 1);
    ASSERT_GE(lay.lines.size(), 2u);
    // Without this flag the test would pass unnoticed if no item carried the icon at all.
    bool found = false;
    for (auto& line : lay.lines)
        for (size_t i = 0; i < line.items.size(); ++i)
            if (line.items[i].sprite == "coin") {
                found = true;
                // An icon at index 0 would have wrapped to the start of a line, away from its
                // number; the check also guards the i - 1 below.
                ASSERT_GT(i, 0u);
                EXPECT_NE(line.items[i - 1].text.find("12345"), std::string::npos);
            }
    EXPECT_TRUE(found);
}

TEST_F(SdlTextTest, SizesFollowTheTagsAndTheScale) {
    auto c = Cmd("a<size=80>b</size>", {0, 0, 600, 400}, 40, 40);
    const auto& lay = text_->LayoutFor(c, 0.5f);
    ASSERT_EQ(lay.lines.size(), 1u);
    ASSERT_EQ(lay.lines[0].items.size(), 2u);
    // Sizes come out in screen pixels: 40 x 0.5 = 20 for the plain letter and 80 x 0.5 = 40 for
    // the tagged one. The tag sets the size outright rather than multiplying the base size.
    EXPECT_EQ(lay.lines[0].items[0].px, 20);
    EXPECT_EQ(lay.lines[0].items[1].px, 40);
}

TEST_F(SdlTextTest, UnusedTexturesAreKeptOnlyForAWhile) {
    DrawList icons;
    // The command is built anew for each of the two calls, so the single texture shows that reuse
    // goes by the content and not by the object.
    text_->Draw(Cmd("cached", {0, 0, 400, 100}, 40, 40), 1, {0, 0}, nullptr, icons);
    text_->Draw(Cmd("cached", {0, 0, 400, 100}, 40, 40), 1, {0, 0}, nullptr, icons);
    EXPECT_EQ(text_->TextureCount(), 1u);
    text_->Collect();  // just used: stays
    EXPECT_EQ(text_->TextureCount(), 1u);
}

// Without a renderer the rendered runs stay surfaces, for our own rasterizer to copy: placed in
// the text's box, and cut to it only when the text cannot fit even at its smallest.
TEST_F(SdlTextTest, WithoutARendererRunsAreSurfacesInTheirBox) {
    SdlText own(nullptr, &log_);
    DrawList icons;
    std::vector<SdlText::Run> runs;
    own.Runs(Cmd("Two words", {100, 50, 400, 100}, 40, 40), 1, {0, 0}, nullptr, icons, runs);
    ASSERT_FALSE(runs.empty());
    for (const auto& r : runs) {
        ASSERT_NE(r.surface, nullptr);
        EXPECT_EQ(r.texture, nullptr);
        EXPECT_FALSE(r.clipped);
        EXPECT_GE(r.dst.x, 100);
        // The box starts at (100, 50) and is 400 x 100, so its right edge is 500 and its bottom
        // edge 150.
        EXPECT_LE(r.dst.x + r.dst.w, 500);
        EXPECT_GE(r.dst.y, 50);
        EXPECT_LE(r.dst.y + r.dst.h, 150);
    }
    // Emptied so that runs[0] below belongs to the second text.
    runs.clear();
    const SDL_Rect clip{0, 0, 300, 300};
    own.Runs(Cmd("Far too many words to ever fit in this tiny box at all", {10, 20, 100, 40}, 60, 30), 1,
             {0, 0}, &clip, icons, runs);
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(runs[0].clipped);
    // The text's box, x 10 to 110, lies wholly inside the caller's clip of 300 x 300, so the cut
    // that remains is the box itself.
    EXPECT_EQ(runs[0].clip.x, 10);
    EXPECT_EQ(runs[0].clip.w, 100);
    EXPECT_GE(own.TextureCount(), 2u);
    // The count covers surfaces as well as textures. The surfaces belong to the SdlText, so the
    // runs' pointers must not be used after this call, and the test frees none of them.
    own.DropTextures();
    EXPECT_EQ(own.TextureCount(), 0u);
}

// The window on the dummy video driver: input arrives in canvas coordinates.
class SdlBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(backend.Init(ctx, 540, 960));
        // The size is read back rather than assumed, so that the clicks below aim at the middle of
        // the window as it really is.
        SDL_GetWindowSize(backend.Window(), &w, &h);
        backend.onPause = [this](bool p) { pauses.push_back(p); };
        Node* n = ctx.GetScene().CreateNode("button");
        n->position = {540, 960};
        n->size = {200, 120};
        n->AddComponent<Image>();
        button = n->AddComponent<Button>();
        button->clickSound.clear();
    }
    // SDL copies the event into its queue, so a local one is enough. A result of 1 means it was
    // queued; 0 would mean an event filter dropped it.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // Marks a real mouse; SDL uses a special id for mouse events it makes up from touches.
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // Touch positions are fractions of the window from 0 to 1, unlike the mouse's window
    // coordinates, so (0.5, 0.5) is the middle.
    void Finger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 3;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    void Key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        Push(e);
    }
    void Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(backend.Window());
        Push(e);
    }
    // Polling must come first: it takes the events from SDL's queue, and Route then hands the
    // collected input to the scene. Press and release are pushed before a single pump, so a click
    // that begins and ends within one frame has to count.
    void Pump() {
        backend.PollEvents(ctx);
        ctx.Input().Route();
    }

    GameContext ctx;
    SdlBackend backend;
    Button* button = nullptr;
    int w = 0, h = 0;
    std::vector<bool> pauses;
};

TEST_F(SdlBackendTest, MouseAndTouchPressTheButtonUnderThem) {
    EXPECT_FALSE(ctx.headless);
    Mouse(SDL_MOUSEBUTTONDOWN, w / 2, h / 2);
    Mouse(SDL_MOUSEBUTTONUP, w / 2, h / 2);
    Pump();
    EXPECT_EQ(button->clickCount, 1);

    Mouse(SDL_MOUSEBUTTONDOWN, 2, 2);  // the top-left corner of the canvas, away from the button
    Mouse(SDL_MOUSEBUTTONUP, 2, 2);
    Pump();
    EXPECT_EQ(button->clickCount, 1);

    Finger(SDL_FINGERDOWN, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 0.5f, 0.5f);
    Pump();
    EXPECT_EQ(button->clickCount, 2);
}

TEST_F(SdlBackendTest, KeysQuitAndPause) {
    Key(SDLK_ESCAPE);
    Pump();
    EXPECT_TRUE(ctx.Input().GetBackDown());
    Key(SDLK_SPACE);
    Pump();
    EXPECT_TRUE(ctx.Input().GetKeyDown(SDLK_SPACE));

    Window(SDL_WINDOWEVENT_MINIMIZED);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Window(SDL_WINDOWEVENT_RESTORED);
    Pump();
    // The second minimize event changes nothing and must not be reported again, so three events
    // give two calls.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Pump();
    EXPECT_TRUE(ctx.quitRequested);
}

// Without a graphics card the frame is drawn straight into the window's own surface, which SDL
// makes anew when the window changes size.
TEST_F(SdlBackendTest, AResizedWindowIsDrawnAtItsNewSize) {
    backend.SetTargetFrameRate(0);
    // A frame is drawn and shown before resizing, so that the backend has already worked with the
    // old window size and has to notice the change.
    backend.Draw(ctx);
    backend.Present();
    SDL_SetWindowSize(backend.Window(), 300, 500);
    backend.PollEvents(ctx);
    backend.Draw(ctx);
    backend.Present();
    // Fetched only after the resize, because SDL's earlier window surface is no longer valid then.
    SDL_Surface* ws = SDL_GetWindowSurface(backend.Window());
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(ws->w, 300);
    ASSERT_EQ(ws->h, 500);
    EXPECT_EQ(ctx.screen.windowWidth, 300);
    EXPECT_FLOAT_EQ(ctx.screen.scale, SdlBackend::Letterbox(300, 500).scale);
    auto at = [&](int x, int y) {
        return static_cast<const uint32_t*>(ws->pixels)[y * (ws->pitch / 4) + x] & 0xffffffu;
    };
    // At 300 x 500 the scale is 500/1920, about 0.26, which makes the canvas 281.25 wide and
    // leaves a bar of about 9 pixels on each side; x = 2 is inside it.
    EXPECT_EQ(at(2, 250), SdlBackend::kBackground);    // the bar beside the canvas
    EXPECT_NE(at(150, 250), SdlBackend::kBackground);  // the button in the middle
}

TEST_F(SdlBackendTest, DrawsAFrameAndKeepsTheScreenMapping) {
    backend.Draw(ctx);
    backend.Present();
    EXPECT_GT(ctx.screen.windowWidth, 0);
    // Unlike RenderToPng, drawing to the window does store its mapping in ctx.screen.
    EXPECT_FLOAT_EQ(ctx.screen.scale,
                    SdlBackend::Letterbox(ctx.screen.windowWidth, ctx.screen.windowHeight).scale);
    backend.SetTargetFrameRate(30);
    EXPECT_EQ(backend.TargetFrameRate(), 30);
}

}  // namespace
}  // namespace lk
