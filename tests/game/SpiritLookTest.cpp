// Every shipped spirit drawn alone by the real rasterizer, at the chest's icon size and at slot
// size: each must fill its frame well enough to read, and no two may look alike at icon size.
// LAIRKEEP_SHOT_DIR=dir also writes the pictures and a sheet of all of them there.
#include "engine/anim/Skeleton.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/ui/DrawList.h"
#include "game/looks/LookBook.h"
#include "game/spirits/SpiritFigure.h"
#include "tests/game/ShippedLooks.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace lk {
namespace {

constexpr uint32_t kBackground = 0x2a2440;
// The canvas window a spirit's figure fits in, aura and crown included.
constexpr float kWindow = 230;
const Vec2 kOrigin{-115, -135};

struct Picture {
    int size = 0;
    std::vector<uint32_t> pixels;
    SDL_Surface* surface = nullptr;
    ~Picture() {
        if (surface) SDL_FreeSurface(surface);
    }
};

std::unique_ptr<Picture> Draw(const SpiritLook& look, int size, float t) {
    Figure fig(BuildSpiritRig(ShippedLooks().spirits, look));
    fig.Play(spirit_art::kIdle, true);
    fig.SetTime(t);
    DrawList dl;
    fig.Draw(dl, Affine{});
    auto pic = std::make_unique<Picture>();
    pic->size = size;
    pic->surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    Log log;
    const float scale = size / kWindow;
    {
        SdlPainter painter(nullptr, &log, pic->surface);
        painter.Clear(Color::RGB(kBackground));
        painter.Render(dl, scale, kOrigin * -scale, SDL_Rect{0, 0, size, size});
    }
    const auto* px = static_cast<const uint32_t*>(pic->surface->pixels);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pic->pixels.push_back(px[y * (pic->surface->pitch / 4) + x] & 0xffffff);
    return pic;
}

int ChannelGap(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16})
        d = std::max(d,
                     std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    return d;
}

// The share of pixels that differ clearly between two pictures of one size.
double Differing(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += ChannelGap(a.pixels[i], b.pixels[i]) > 40;
    return static_cast<double>(n) / a.pixels.size();
}

double Covered(const Picture& p) {
    int n = 0;
    for (uint32_t c : p.pixels) n += ChannelGap(c, kBackground) > 40;
    return static_cast<double>(n) / p.pixels.size();
}

const char* ShotDir() {
    const char* d = std::getenv("LAIRKEEP_SHOT_DIR");
    return d && *d ? d : nullptr;
}

class SpiritLooksDrawn : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        startedVideo_ = !SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    static void TearDownTestSuite() {
        if (startedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    static inline bool startedVideo_ = false;
};

TEST_F(SpiritLooksDrawn, EverySpiritReadsAtIconSizeAndNoTwoLookAlike) {
    const auto& looks = ShippedLooks().spirits.looks;
    ASSERT_GE(looks.size(), 12u);
    constexpr int kIcon = 64, kSlot = 160;
    std::vector<std::unique_ptr<Picture>> icons;
    for (const auto& look : looks) {
        SCOPED_TRACE(look.id);
        icons.push_back(Draw(look, kIcon, 0.3f));
        auto slot = Draw(look, kSlot, 0.3f);
        // A figure of a few specks would be lost in a slot or on the chest's plate.
        EXPECT_GT(Covered(*icons.back()), 0.12);
        EXPECT_GT(Covered(*slot), 0.12);
        if (const char* dir = ShotDir()) {
            IMG_SavePNG(icons.back()->surface,
                        (std::string(dir) + "/spirit_" + look.id + "_icon.png").c_str());
            IMG_SavePNG(slot->surface, (std::string(dir) + "/spirit_" + look.id + "_slot.png").c_str());
        }
    }
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b)
            EXPECT_GT(Differing(*icons[a], *icons[b]), 0.12)
                << looks[a].id << " and " << looks[b].id << " look alike";

    if (const char* dir = ShotDir()) {
        // Every spirit side by side at slot size, five to a row, for a look at the whole cast.
        const int cols = 5, rows = static_cast<int>((looks.size() + 4) / 5);
        SDL_Surface* sheet =
            SDL_CreateRGBSurfaceWithFormat(0, cols * kSlot, rows * kSlot, 32, SDL_PIXELFORMAT_ARGB8888);
        for (size_t i = 0; i < looks.size(); ++i) {
            auto slot = Draw(looks[i], kSlot, 0.3f);
            SDL_Rect at{static_cast<int>(i % cols) * kSlot, static_cast<int>(i / cols) * kSlot, kSlot, kSlot};
            SDL_BlitSurface(slot->surface, nullptr, sheet, &at);
        }
        IMG_SavePNG(sheet, (std::string(dir) + "/spirits_sheet.png").c_str());
        SDL_FreeSurface(sheet);
    }
}

// The idle loop moves the figure: a still spirit would read as a sticker.
TEST_F(SpiritLooksDrawn, TheIdleLoopMovesEveryFigure) {
    for (const auto& look : ShippedLooks().spirits.looks) {
        auto a = Draw(look, 96, 0.0f);
        auto b = Draw(look, 96, look.idleSeconds * 0.5f);
        EXPECT_GT(Differing(*a, *b), 0.01) << look.id;
    }
}

}  // namespace
}  // namespace lk
