/*
 * Checks the desktop side of the device layer: which links may be opened, what is passed on to the
 * window, what the back key does, and how a window's place is saved, read back and fitted to the
 * displays. Link checks, placement text and fitting are static functions tried on tables, without
 * a window. The other tests build a device with no backend or with one that was never opened, so
 * none of them needs a display.
 */
#include "engine/sdl/DesktopDevice.h"

#include "engine/sdl/SdlBackend.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

TEST(DesktopDevice, OnlyWebLinksGoToTheBrowser) {
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
        {"", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {" https://a", false},
    };
    // The scheme may be in capitals, but something must follow it, and a space or line break
    // anywhere refuses the link.
    for (const Case& c : cases) EXPECT_EQ(DesktopDevice::IsWebLink(c.url), c.web) << c.url;

    std::vector<std::string> warnings;
    DesktopDevice dev("/tmp/x", nullptr, [&](const std::string& w) { warnings.push_back(w); });
    dev.OpenURL("file:///etc/passwd");
    // A refused link is reported once through the warning callback.
    ASSERT_EQ(warnings.size(), 1u);
}

TEST(DesktopDevice, PassesTheFrameRateToTheWindowAndKnowsItsFolder) {
    SdlBackend backend;  // not opened: the window calls do nothing
    DesktopDevice dev("/data/lairkeep", &backend);
    dev.SetTargetFrameRate(30);
    EXPECT_EQ(backend.TargetFrameRate(), 30);
    dev.SendToBackground();
    EXPECT_TRUE(dev.IsNetworkReachable());
    EXPECT_EQ(dev.DataFolder(), "/data/lairkeep");
}

TEST(DesktopDevice, TheBackKeyOnTheMainScreenAsksRatherThanHides) {
    DesktopDevice dev("/data/lairkeep");
    int asked = 0;
    dev.onBackAtTop = [&asked] { ++asked; };
    dev.SendToBackground();
    EXPECT_EQ(asked, 1);
}

TEST(DesktopDevice, AKeptWindowPlaceReadsBackAndBadTextsDoNot) {
    // A negative x is valid, as a window may hang over the left edge or stand on a display to the
    // left.
    const WindowPlacement p{-40, 25, 540, 960};
    WindowPlacement back;
    ASSERT_TRUE(DesktopDevice::ParsePlacement(DesktopDevice::PlacementText(p), back));
    EXPECT_EQ(back, p);
    for (const char* bad : {"", "[]", "{}", R"({"x":1,"y":2,"width":0,"height":5})",
                            R"({"x":1,"y":2,"width":"540","height":960})",
                            R"({"x":1e12,"y":2,"width":540,"height":960})", "{\"x\":"}) {
        WindowPlacement out{1, 2, 3, 4};
        EXPECT_FALSE(DesktopDevice::ParsePlacement(bad, out)) << bad;
        EXPECT_EQ(out, (WindowPlacement{1, 2, 3, 4})) << "a bad text changes nothing";
    }
}

TEST(DesktopDevice, AKeptWindowIsFittedOntoADisplayThatIsThere) {
    // The second display covers x from 1920 to 3200, so a window 540 wide can start no further
    // right than 2660. A window too tall is scaled as a whole: 1920 to 1080 is a factor of 0.5625,
    // and 1080 * 0.5625 = 607.5 is cut to 607.
    const std::vector<WindowPlacement> two{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        WindowPlacement kept, fitted;
    };
    const Case cases[] = {
        {"wholly on the first: kept", {100, 50, 540, 960}, {100, 50, 540, 960}},
        {"mostly on the second: moved onto it", {2800, 20, 540, 960}, {2660, 20, 540, 960}},
        {"on a display that is gone: onto the first", {5000, 3000, 540, 960}, {1380, 120, 540, 960}},
        {"above the top", {10, -300, 540, 960}, {10, 0, 540, 960}},
        {"taller than the display: shrunk, same shape", {0, 0, 1080, 1920}, {0, 0, 607, 1080}},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopDevice::FitToDisplays(c.kept, two), c.fitted) << c.what;
    // With no display to fit to, the place comes back unchanged.
    EXPECT_EQ(DesktopDevice::FitToDisplays({1, 2, 3, 4}, {}), (WindowPlacement{1, 2, 3, 4}));
}

}  // namespace
}  // namespace lk
