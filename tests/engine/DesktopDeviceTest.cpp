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
    for (const Case& c : cases) EXPECT_EQ(DesktopDevice::IsWebLink(c.url), c.web) << c.url;

    std::vector<std::string> warnings;
    DesktopDevice dev("/tmp/x", nullptr, [&](const std::string& w) { warnings.push_back(w); });
    dev.OpenURL("file:///etc/passwd");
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

}  // namespace
}  // namespace lk
