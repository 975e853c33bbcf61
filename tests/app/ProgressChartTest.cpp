/*
 * Tests the progress chart from both ends: drawing samples to a PNG, and reading a trace file back
 * into samples. The trace is written with the recorder's own Header and Line, so the writer and
 * ReadTrace are held to one format. The same file is then damaged in two ways to check the reasons
 * given, and a single sample is refused as too short a run.
 */
#include "app/ProgressChart.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace lk {
namespace {

TEST(ProgressChart, DrawsTheFivePanelsOfARun) {
    std::vector<ChartSample> samples;
    // 201 samples, one an hour, from 0 to 200 hours.
    for (int i = 0; i <= 200; ++i) {
        ChartSample s;
        s.seconds = i * 3600.0;
        s.zone = 1 + i / 3;
        s.highestLevel = std::min(32, 1 + i / 5);
        // The first sample earns 0, and the rest climb from about 11 to 10^11, so one drawing has
        // to take both zero and very large values.
        s.goldPerSecond = i == 0 ? 0 : std::pow(10.0, 1 + i / 20.0);
        // The whole-number division makes steps: 0 up to i = 39, 150 from i = 40, and 750 at i =
        // 200.
        s.prestige = (i / 40) * 150.0;
        s.spiritLevels = i / 4;
        s.killsPerHour = 800 - 3 * i;
        samples.push_back(s);
    }
    // With LAIRKEEP_SHOT_DIR set, the picture goes there and is kept to be looked at; otherwise it
    // is deleted at the end.
    const char* keep = std::getenv("LAIRKEEP_SHOT_DIR");
    const std::string path = ((keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path()) /
                              "lairkeep-chart-test.png")
                                 .string();
    std::string error;
    ASSERT_TRUE(DrawProgressChart(samples, "A test run", path, error)) << error;
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 1080);
    EXPECT_EQ(png->h, 1920);
    SDL_FreeSurface(png);
    if (!keep) std::filesystem::remove(path);
}

// A trace written by the recorder reads back as the chart's samples, and a damaged one is refused
// with the line that is wrong.
TEST(ProgressChart, ATraceReadsBackAsTheChartOfItsHours) {
    const std::string path = (std::filesystem::temp_directory_path() / "lairkeep-trace-test.csv").string();
    {
        // The stream lives in its own block so that it is closed, and its text written out, before
        // ReadTrace opens the file.
        std::ofstream out(path);
        out << TraceRecorder::Header() << "\n";
        for (int h = 1; h <= 3; ++h) {
            TraceRow r;
            r.hour = h;
            r.zone = 10 * h;
            r.highest = 20 + h;
            r.goldPerSecond = std::pow(10.0, h);
            r.prestige = h == 3 ? 206 : 0;
            r.resets = h == 3;
            r.spiritLevels = 5 + h;
            r.kills = 400 - h;
            out << TraceRecorder::Line(r) << "\n";
        }
    }
    std::vector<ChartSample> samples;
    std::string error;
    ASSERT_TRUE(ReadTrace(path, samples, error)) << error;
    ASSERT_EQ(samples.size(), 3u);
    // Hours become seconds: hour 3 is 10800.
    EXPECT_EQ(samples[2].seconds, 3 * 3600);
    EXPECT_EQ(samples[2].zone, 30);
    EXPECT_EQ(samples[2].highestLevel, 23);
    EXPECT_DOUBLE_EQ(samples[2].goldPerSecond, 1000);
    EXPECT_EQ(samples[2].prestige, 206);
    EXPECT_EQ(samples[2].resets, 1);
    EXPECT_EQ(samples[2].spiritLevels, 8);
    EXPECT_EQ(samples[2].killsPerHour, 397);
    {
        std::ofstream out(path, std::ios::app);
        out << "4,5,6\n";
    }
    EXPECT_FALSE(ReadTrace(path, samples, error));
    EXPECT_NE(error.find("line 5 has 3 fields"), std::string::npos) << error;
    {
        // Opened without app, the file is emptied first, so the wrong header is its first line.
        std::ofstream out(path);
        out << "zone,gold\n1,2\n";
    }
    EXPECT_FALSE(ReadTrace(path, samples, error));
    EXPECT_NE(error.find("not a trace header"), std::string::npos) << error;
    std::filesystem::remove(path);
}

TEST(ProgressChart, ARunTooShortGivesAReason) {
    std::string error;
    EXPECT_FALSE(DrawProgressChart({ChartSample{}}, "short", "/tmp/never-written.png", error));
    EXPECT_EQ(error, "the run was too short to chart");
}

}  // namespace
}  // namespace lk
