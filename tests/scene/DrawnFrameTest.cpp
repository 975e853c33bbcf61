#include "engine/anim/Skeleton.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/ui/AmbientTick.h"
#include "engine/ui/SceneDraw.h"
#include "game/looks/FigureKit.h"
#include "engine/ui/Widgets.h"
#include "presentation/ParallaxBackground.h"
#include "presentation/backdrops/BackdropView.h"
#include "tests/scene/BoardFixture.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace lk {
namespace {

std::vector<uint32_t> Pixels(SDL_Surface* s) {
    std::vector<uint32_t> out(static_cast<size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * s->w], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    return out;
}

using DrawnFrame = BoardFixture;

// The window draws only what changed: a frame where nothing moved draws and shows nothing, and
// the next change comes out exactly as a full redraw of the same scene would draw it.
TEST_F(DrawnFrame, NothingMovedDrawsNothingAndTheNextChangeIsDrawnInFull) {
    Board({6, 6, 5, -1, 3});
    SdlBackend backend;
    ASSERT_TRUE(backend.Init(d.Ctx(), 540, 960));
    SDL_SetWindowSize(backend.Window(), 540, 960);
    backend.PollEvents(d.Ctx());
    backend.Draw(d.Ctx());
    backend.Present();
    EXPECT_TRUE(backend.DrewLastFrame());
    const uint64_t drawn = backend.Stats().framesDrawn;

    backend.Draw(d.Ctx());
    backend.Present();
    EXPECT_FALSE(backend.DrewLastFrame()) << "an unchanged frame was drawn again";
    EXPECT_EQ(backend.Stats().framesDrawn, drawn);
    EXPECT_EQ(backend.Stats().framesSkipped, 1u);

    // A real change: a monster moves on the board and the game runs on.
    gm->AddMonsterToSlot(gm->mergeSlots[3], 7);
    d.Step(30);
    backend.Draw(d.Ctx());
    backend.Present();
    ASSERT_TRUE(backend.DrewLastFrame());
    SDL_Surface* ws = SDL_GetWindowSurface(backend.Window());
    ASSERT_NE(ws, nullptr);
    const std::vector<uint32_t> incremental = Pixels(ws);
    backend.RedrawAll();
    backend.Draw(d.Ctx());
    backend.Present();
    const std::vector<uint32_t> full = Pixels(ws);
    ASSERT_EQ(incremental.size(), full.size());
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < full.size(); ++i)
        if (incremental[i] != full[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "pixels left over from the frame before, the first at " << first % 540 << ","
                             << first / 540;
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

// Whatever the game changes between frames is drawn, the frame after it draws nothing, and what
// the window shows is what a full redraw of the scene shows: each change made straight in the
// scene's fields, with no frame of the game run in between.
TEST_F(DrawnFrame, EveryKindOfChangeIsDrawnAndTheFrameAfterItIsNot) {
    Board({6, 6, 5, -1, 3});
    SdlBackend backend;
    ASSERT_TRUE(backend.Init(d.Ctx(), 540, 960));
    SDL_SetWindowSize(backend.Window(), 540, 960);
    backend.PollEvents(d.Ctx());
    auto frame = [&] {
        backend.Draw(d.Ctx());
        backend.Present();
        return backend.DrewLastFrame();
    };
    ASSERT_TRUE(frame());
    Figure* figure = nullptr;
    for (Figure* f : ObjectFinder::FindAll<Figure>(d.Ctx()))
        if (!figure && f->GetNode().ActiveInHierarchy()) figure = f;
    ASSERT_NE(figure, nullptr);
    auto* parallax = ObjectFinder::FindFirst<ParallaxBackground>(d.Ctx());
    ASSERT_NE(parallax, nullptr);
    ASSERT_FALSE(parallax->backgrounds.empty());
    // One window pixel of the nearest layer, in widths of the picture: the canvas is drawn at
    // half size in a 540 x 960 window.
    const double pixel = 2.0 / parallax->backgrounds[0]->width;
    Node* gold = d.Find("Canvas/TopBar/Gold");
    Node* gems = d.Find("Canvas/TopBar/Gems");
    ASSERT_TRUE(gold && gems);
    Text* amount = gold->Find("Amount")->GetComponent<Text>();
    Image* bar = d.Find("Canvas/TopBar/Bar")->GetComponent<Image>();
    ASSERT_TRUE(amount && bar);
    // An opaque card over the whole canvas, as the opening one is: what lies under it is not seen.
    Node* card = d.Find("Canvas")->AddChild("Card");
    card->position = {540, 960};
    card->size = {1080, 1920};
    Image* cardImage = card->AddComponent<Image>();
    cardImage->shape = Shape::Rect;
    cardImage->color = Color::RGB(0x203828);
    card->SetActive(false);
    struct Change {
        const char* what;
        std::function<void()> make;
        bool drawn;
    };
    const Change changes[] = {
        {"a moved node", [&] { gold->position.x += 7; }, true},
        {"a node moved back", [&] { gold->position.x -= 7; }, true},
        {"a changed text", [&] { amount->text = "12.3k"; }, true},
        {"a changed colour", [&] { bar->color = Color::RGB(0x803050); }, true},
        {"a hidden node", [&] { gems->SetActive(false); }, true},
        {"a shown node", [&] { gems->SetActive(true); }, true},
        {"a figure's tint", [&] { figure->SetTint(Color::RGB(0xff8080)); }, true},
        {"a figure's pose", [&] { figure->SetTime(figure->CurrentTime() + 0.3f); }, true},
        {"the backdrop scrolled by a tenth of a pixel",
         [&] {
             parallax->offset += pixel * 0.1;
             parallax->Apply();
         },
         false},
        {"the backdrop scrolled by a whole pixel",
         [&] {
             parallax->offset += pixel;
             parallax->Apply();
         },
         true},
        {"a card over the whole screen", [&] { card->SetActive(true); }, true},
        {"a node moved under the card", [&] { gold->position.x += 7; }, false},
        {"a changed colour of the card", [&] { cardImage->color = Color::RGB(0x283820); }, true},
        {"the card taken away", [&] { card->SetActive(false); }, true},
    };
    SDL_Surface* ws = SDL_GetWindowSurface(backend.Window());
    ASSERT_NE(ws, nullptr);
    for (const Change& c : changes) {
        c.make();
        EXPECT_EQ(frame(), c.drawn) << c.what;
        const std::vector<uint32_t> incremental = Pixels(ws);
        EXPECT_FALSE(frame()) << "the frame after " << c.what << " was drawn again";
        backend.RedrawAll();
        ASSERT_TRUE(frame());
        EXPECT_TRUE(Pixels(ws) == incremental) << c.what << " is not shown as a full redraw shows it";
    }
    // What lies under the card is not even listed.
    DrawList whole, covered;
    BuildDrawList(d.Ctx(), whole);
    card->SetActive(true);
    BuildDrawList(d.Ctx(), covered);
    EXPECT_LT(covered.TriangleCount() * 20, whole.TriangleCount());
    EXPECT_TRUE(covered.Texts().empty());
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

// The window draws a quiet screen less often, so it must tell fast motion from slow: a node that
// moves a few pixels within an ambient tick, or a drawable that does not move slowly drawing
// anything new, is fast; monsters breathing in their idle loops, a node creeping by a pixel
// and a changed text are not.
TEST_F(DrawnFrame, FastMotionIsToldFromSlow) {
    Board({6, 6, 5, -1, 3});
    d.Step(60);
    MotionWatch motion;
    uint64_t stamp = 0;
    auto look = [&] {
        StampScene(d.Ctx(), stamp, &motion);
        return motion.fast;
    };
    // A whole tick of the game: the idle loops and the ambient drift.
    auto tick = [&] {
        bool fast = false;
        for (int i = 0; i < kStepsPerAmbientTick; ++i) {
            d.Step(1);
            fast = look() || fast;
        }
        return fast;
    };
    look();
    EXPECT_FALSE(tick()) << "a quiet board";
    Figure* figure = nullptr;  // a monster on the board
    for (Figure* f : ObjectFinder::FindAll<Figure>(d.Ctx()))
        if (!figure && f->GetNode().ActiveInHierarchy() && f->Data() &&
            f->Data()->FindAnimation(monster_anim::kDeath))
            figure = f;
    ASSERT_NE(figure, nullptr);
    Node* gold = d.Find("Canvas/TopBar/Gold");
    ASSERT_NE(gold, nullptr);
    Text* amount = gold->Find("Amount")->GetComponent<Text>();
    const float pixel = 1 / d.Ctx().screen.scale;
    struct Case {
        const char* what;
        std::function<void()> make;
        bool fast;
    };
    const Case cases[] = {
        {"a node crept by a pixel", [&] { gold->position.x += pixel; }, false},
        {"a changed text", [&] { amount->text = "12.3k"; }, false},
        {"a node moved by ten pixels", [&] { gold->position.x += 10 * pixel; }, true},
        {"a node grown by a tenth", [&] { gold->scale = gold->scale * 1.1f; }, true},
        {"a monster played its death once", [&] { figure->Play(monster_anim::kDeath, false); }, true},
    };
    for (const Case& c : cases) {
        tick();
        c.make();
        bool fast = look();
        for (int i = 0; i < 3; ++i) {
            d.Step(1);
            fast = look() || fast;
        }
        EXPECT_EQ(fast, c.fast) << c.what;
    }
}

// A quiet screen is drawn at the lower rate, and a press brings the full rate back at once.
TEST_F(DrawnFrame, AQuietScreenIsDrawnLessOftenUntilThePlayerActs) {
    Board({6, 6, 5, -1, 3});
    SdlBackend backend;
    ASSERT_TRUE(backend.Init(d.Ctx(), 540, 960));
    SDL_SetWindowSize(backend.Window(), 540, 960);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    backend.PollEvents(d.Ctx());
    backend.Draw(d.Ctx());
    EXPECT_EQ(backend.FrameRateNow(), SdlBackend::kQuietFrameRate);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 270;
    e.button.y = 900;
    SDL_PushEvent(&e);
    backend.PollEvents(d.Ctx());
    EXPECT_EQ(backend.FrameRateNow(), backend.TargetFrameRate());
    EXPECT_GT(backend.TargetFrameRate(), SdlBackend::kQuietFrameRate);
}

// F3 in the window shows the frame figures small in the top left corner, over the game, and F3
// again takes them away: the picture is the game's own again, to the pixel.
TEST_F(DrawnFrame, F3ShowsTheFrameFiguresInTheCornerAndHidesThemAgain) {
    SdlBackend backend;
    ASSERT_TRUE(backend.Init(d.Ctx(), 540, 960));
    SDL_SetWindowSize(backend.Window(), 540, 960);
    backend.SetOverlayText(
        "16.67 ms a frame, 1.20 ms CPU (7 % of a core)\n2 drawn, 58 skipped a second\n"
        "812 triangles, software");
    auto frame = [&] {
        backend.PollEvents(d.Ctx());
        backend.Draw(d.Ctx());
        backend.Present();
        SDL_Surface* ws = SDL_GetWindowSurface(backend.Window());
        return ws ? Pixels(ws) : std::vector<uint32_t>{};
    };
    auto pressF3 = [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F3;
        e.key.keysym.scancode = SDL_SCANCODE_F3;
        SDL_PushEvent(&e);
    };
    const std::vector<uint32_t> game = frame();
    ASSERT_FALSE(game.empty());
    EXPECT_FALSE(backend.OverlayShown());

    pressF3();
    const std::vector<uint32_t> shown = frame();
    EXPECT_TRUE(backend.OverlayShown());
    EXPECT_TRUE(backend.DrewLastFrame()) << "the overlay came without a new frame";
    // The figures fill a band at the top left, and leave the rest of the screen as it was.
    size_t inCorner = 0, elsewhere = 0;
    for (size_t i = 0; i < game.size(); ++i) {
        if (game[i] == shown[i]) continue;
        const size_t x = i % 540, y = i / 540;
        (x < 320 && y < 75 ? inCorner : elsewhere)++;
    }
    EXPECT_GT(inCorner, 2000u) << "the figures are missing from the corner";
    EXPECT_EQ(elsewhere, 0u) << "the overlay reached past its corner";
    if (const char* keep = std::getenv("LAIRKEEP_SHOT_DIR"))
        SDL_SaveBMP(SDL_GetWindowSurface(backend.Window()),
                    (std::string(keep) + "/frame-stats-overlay.bmp").c_str());

    pressF3();
    const std::vector<uint32_t> hidden = frame();
    EXPECT_FALSE(backend.OverlayShown());
    EXPECT_TRUE(hidden == game) << "the overlay left traces behind";
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

// The same draw list through SDL's renderer (meshes with vertex colours, texts and icons as
// textures, as a graphics card draws them) and through our own rasterizer look alike.
class PathComparison : public BoardFixture {
  protected:
    // Mean difference per channel (0..255) and the share of pixels off by more than 64 in any.
    void Compare(const char* what, double meanLimit, double farLimit) {
        ASSERT_EQ(TTF_Init(), 0);
        const int w = 540, h = 960;
        ScreenInfo saved = d.Ctx().screen;
        d.Ctx().screen = SdlBackend::Letterbox(w, h);
        DrawList dl;
        dl.SetDeferSprites(true);
        BuildDrawList(d.Ctx(), dl);
        const ScreenInfo& s = d.Ctx().screen;
        const SDL_Rect view{0, 0, w, h};
        SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* sdls = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        {
            SdlPainter painter(nullptr, &d.Ctx().log, ours);
            painter.Clear(Color::RGB(SdlBackend::kBackground));
            painter.Render(dl, s.scale, {s.offsetX, s.offsetY}, view);
        }
        {
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdls);
            ASSERT_NE(r, nullptr);
            {
                SdlPainter painter(r, &d.Ctx().log);
                painter.Clear(Color::RGB(SdlBackend::kBackground));
                painter.Render(dl, s.scale, {s.offsetX, s.offsetY}, view);
                SDL_RenderPresent(r);
            }
            SDL_DestroyRenderer(r);
        }
        d.Ctx().screen = saved;
        const std::vector<uint32_t> a = Pixels(ours), b = Pixels(sdls);
        double sum = 0;
        size_t far = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            int worst = 0;
            for (int sh = 0; sh < 24; sh += 8) {
                const int da =
                    std::abs(static_cast<int>((a[i] >> sh) & 0xff) - static_cast<int>((b[i] >> sh) & 0xff));
                sum += da;
                worst = std::max(worst, da);
            }
            far += worst > 64;
        }
        const double mean = sum / (3.0 * a.size()), farShare = static_cast<double>(far) / a.size();
        EXPECT_LT(mean, meanLimit) << what;
        EXPECT_LT(farShare, farLimit) << what;
        const char* keep = std::getenv("LAIRKEEP_SHOT_DIR");
        if (keep) {
            SDL_SaveBMP(ours, (std::string(keep) + "/path-ours-" + what + ".bmp").c_str());
            SDL_SaveBMP(sdls, (std::string(keep) + "/path-sdl-" + what + ".bmp").c_str());
        }
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdls);
        TTF_Quit();
    }
};

TEST_F(PathComparison, TheMainScreenFightingBoardAndABusyScreenLookTheSameThroughBothPaths) {
    // Within 3 levels of 255 on average, and no more than 2 % of pixels far off: edges are
    // softened differently (SDL has no sub-pixel coverage), the picture is the same.
    Compare("main", 3.0, 0.02);
    Board({6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6});
    d.Step(60 * 12);
    Compare("fight", 3.0, 0.02);
    ASSERT_TRUE(d.Click("Canvas/BottomBar/upgrades"));
    d.Advance(0.5f);
    Compare("upgrades", 3.0, 0.02);
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

}  // namespace
}  // namespace lk
