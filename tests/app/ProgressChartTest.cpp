#include "app/ProgressChart.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace lk {
namespace {

TEST(ProgressChart, DrawsThreePanelsOfARun) {
    std::vector<ChartSample> samples;
    for (int i = 0; i <= 200; ++i) {
        ChartSample s;
        s.seconds = i * 3600.0;
        s.zone = 1 + i / 3;
        s.highestLevel = std::min(32, 1 + i / 5);
        s.goldPerSecond = i == 0 ? 0 : std::pow(10.0, 1 + i / 20.0);
        samples.push_back(s);
    }
    const std::string path = (std::filesystem::temp_directory_path() / "lairkeep-chart-test.png").string();
    std::string error;
    ASSERT_TRUE(DrawProgressChart(samples, "A test run", path, error)) << error;
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 1080);
    EXPECT_EQ(png->h, 1920);
    SDL_FreeSurface(png);
    std::filesystem::remove(path);
}

TEST(ProgressChart, ARunTooShortGivesAReason) {
    std::string error;
    EXPECT_FALSE(DrawProgressChart({ChartSample{}}, "short", "/tmp/never-written.png", error));
    EXPECT_EQ(error, "the run was too short to chart");
}

}  // namespace
}  // namespace lk
