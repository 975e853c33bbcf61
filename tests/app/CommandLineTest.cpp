/*
 * Feeds argument lists to ParseCommandLine and checks the returned code, the message and the
 * fields of RunConfig. Parse puts a program name in front and turns the strings into an argv, so a
 * test lists just what a user would type. A refused line has to give kUsageError and a message
 * holding a given phrase, an accepted one gives kRunGame and is read back field by field, and
 * --help gives 0 with its text in the message. Each parse gets a RunConfig of its own, so a value
 * left by one line cannot pass for the result of another.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lk {
namespace {

int Parse(std::vector<std::string> args, RunConfig& config, std::string& message) {
    // By convention argv[0] is the program's name, so the first real option has to stand at index
    // 1.
    args.insert(args.begin(), "lairkeep");
    std::vector<const char*> argv;
    // These pointers lead into the strings of args. The insert above has to come first, because it
    // can move the strings, and args must stay unchanged until the parse returns.
    for (auto& a : args) argv.push_back(a.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), config, message);
}

// The phrase is looked for anywhere in the message. A bare option name checks that the message
// says which option is wrong; a longer phrase also pins down which rule refused the line.
struct Refused {
    std::vector<std::string> args;
    const char* says;  // a part of the message
};

TEST(CommandLine, RefusesEveryBadValueWithExitCodeTwoAndAMessage) {
    const std::string content = LAIRKEEP_CONTENT_DIR;
    // Several rows stand just past a limit: 18446744073709551616 is 2^64, one more than a 64-bit
    // seed can hold, and 31536001 is one second over 365 days of 86400 seconds. Others have a good
    // start and a bad tail, such as 10s, 5x and 540x960abc, so reading only the leading number is
    // not enough to pass.
    const Refused cases[] = {
        {{"--headless", "--seconds", "nan"}, "--seconds"},
        {{"--headless", "--seconds", "inf"}, "--seconds"},
        {{"--headless", "--seconds", "-1"}, "--seconds"},
        {{"--headless", "--seconds", "31536001"}, "one year"},
        {{"--headless", "--seconds", "10s"}, "--seconds"},
        {{"--headless", "--seconds", ""}, "--seconds"},
        {{"--headless", "--seed", "-1"}, "--seed"},
        {{"--headless", "--seed", "18446744073709551616"}, "--seed"},
        {{"--headless", "--seed", "99999999999999999999999"}, "--seed"},
        {{"--headless", "--seed", "0"}, "seed from the clock"},
        {{"--headless", "--seed", "+5"}, "--seed"},
        {{"--headless", "--seed", "5x"}, "--seed"},
        {{"--headless", "--away", "nan"}, "--away"},
        {{"--headless", "--away", "-5"}, "--away"},
        {{"--headless", "--clock", "2027:2:30:0:0:0"}, "--clock"},
        {{"--headless", "--clock", "9999:12:31:23:59:59"}, "no later than"},
        {{"--window", "540x960x3"}, "--window"},
        {{"--window", "540x960abc"}, "--window"},
        {{"--window", "540"}, "--window"},
        {{"--window", "99x960"}, "--window"},
        {{"--window", "-540x960"}, "--window"},
        {{"--content", "/nonexistent"}, "--content"},
        {{"--content", ""}, "--content"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--headless", "--chart", ""}, "--chart"},
        {{"--screenshot", ""}, "--screenshot"},
        {{"--headless", "--trace", ""}, "--trace wants"},
        {{"--trace", "t.csv"}, "--trace belongs"},
        {{"--chart-from", "t.csv"}, "wants --chart"},
        {{"--chart-from", "", "--chart", "c.png"}, "--chart-from wants a trace"},
        {{"--chart-from", "t.csv", "--chart", "c.png", "--headless"},
         "--headless does nothing with --chart-from"},
        // Options that do nothing in the run asked for.
        {{"--bot"}, "--bot belongs"},
        {{"--seconds", "10"}, "--seconds belongs"},
        {{"--chart", "c.png"}, "--chart belongs"},
        {{"--clock", "2027:1:5:10:0:0"}, "--clock belongs"},
        {{"--away", "60"}, "--away belongs"},
        {{"--headless", "--screenshot", "s.png"}, "two different runs"},
        {{"--screenshot", "s.png", "--chart", "c.png"}, "--chart belongs"},
        {{"--headless", "--window", "540x960"}, "--window belongs"},
        // Checking stories runs no game.
        {{"--check-story", "a.json", "--headless"}, "--headless does nothing with --check-story"},
        {{"--seed", "4", "--check-story", "a.json"}, "--seed does nothing with --check-story"},
        {{"--check-story", "a.json", "", "b.json"}, "not an empty name"},
        {{"--check-story"}, "--help"},
        // What the option reader itself refuses.
        {{"--no-such-option"}, "--help"},
        {{"--headless", "--seed", "1", "--seed", "2"}, "--help"},
        {{"--seconds"}, "--help"},
    };
    for (const Refused& c : cases) {
        std::string line;
        // The quotes make an empty argument visible in a failure: --seconds with an empty value
        // prints as '--seconds' ''.
        for (auto& a : c.args) line += "'" + a + "' ";
        // All rows share the same two checks, so without this trace a failure would not tell which
        // row it came from.
        SCOPED_TRACE(line);
        RunConfig config;
        std::string message;
        // EXPECT lets the loop go on after a failing row, so one run shows every row that is
        // wrong.
        EXPECT_EQ(Parse(c.args, config, message), kUsageError);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

TEST(CommandLine, TakesGoodValues) {
    RunConfig config;
    std::string message;
    // The seed is 2^64 - 1, the largest that fits and one below the value refused above. ASSERT
    // stops the test here if the line is refused, since the fields would then mean nothing.
    ASSERT_EQ(Parse({"--headless", "--seconds", "90.5", "--seed", "18446744073709551615", "--bot", "--away",
                     "3600", "--clock", "2027:1:5:10:0:0", "--chart", "c.png", "--data-dir", "/tmp/x",
                     "--content", LAIRKEEP_CONTENT_DIR},
                    config, message),
              kRunGame)
        << message;
    EXPECT_TRUE(config.headless);
    EXPECT_TRUE(config.bot);
    EXPECT_DOUBLE_EQ(config.seconds, 90.5);
    EXPECT_EQ(config.seed, UINT64_MAX);
    EXPECT_DOUBLE_EQ(config.away, 3600);
    EXPECT_EQ(config.clock, "2027:1:5:10:0:0");
    EXPECT_EQ(config.chart, "c.png");
    EXPECT_EQ(config.dataDir, "/tmp/x");
    RunConfig traced;
    // --trace is taken here because --headless stands beside it; alone it is refused in the table
    // above.
    ASSERT_EQ(Parse({"--headless", "--seconds", "7200", "--trace", "t.csv"}, traced, message), kRunGame)
        << message;
    EXPECT_EQ(traced.trace, "t.csv");
    RunConfig drawn;
    // --chart needs no --headless when --chart-from names the trace to draw.
    ASSERT_EQ(Parse({"--chart-from", "t.csv", "--chart", "c.png"}, drawn, message), kRunGame) << message;
    EXPECT_EQ(drawn.chartFrom, "t.csv");
    EXPECT_EQ(drawn.chart, "c.png");
    EXPECT_EQ(config.contentDir, LAIRKEEP_CONTENT_DIR);

    RunConfig shot;
    // --seconds and --bot go with --screenshot as well as with --headless. In such a run --window
    // is read back from shotWidth and shotHeight, not from windowWidth as in the plain run below.
    ASSERT_EQ(
        Parse({"--screenshot", "s.png", "--seconds", "5", "--window", "720x1280", "--bot"}, shot, message),
        kRunGame)
        << message;
    EXPECT_EQ(shot.screenshot, "s.png");
    EXPECT_EQ(shot.shotWidth, 720);
    EXPECT_EQ(shot.shotHeight, 1280);

    RunConfig window;
    ASSERT_EQ(Parse({"--window", "600x1000"}, window, message), kRunGame) << message;
    EXPECT_EQ(window.windowWidth, 600);
    EXPECT_EQ(window.seed, 0u);              // from the clock
    EXPECT_TRUE(window.contentDir.empty());  // found by the caller
}

TEST(CommandLine, TakesStoryFilesToCheck) {
    RunConfig config;
    std::string message;
    // One --check-story takes both names after it, in order, and the space in the second does not
    // split it.
    ASSERT_EQ(Parse({"--check-story", "a.json", "dir/b c.json"}, config, message), kRunGame) << message;
    EXPECT_EQ(config.checkStory, (std::vector<std::string>{"a.json", "dir/b c.json"}));
    EXPECT_FALSE(config.headless);
    EXPECT_TRUE(config.screenshot.empty());
}

TEST(CommandLine, HelpNamesTheRules) {
    RunConfig config;
    std::string message;
    ASSERT_EQ(Parse({"--help"}, config, message), 0);
    // Each phrase has to appear in the help word for word, in no set order, so rewording a rule or
    // changing a limit there means changing this list too.
    for (const char* rule : {"--seed", "from the clock", "one year", "ten years", "--clock", "9000:1:1:0:0:0",
                             "WxH", "100 to 10000", "--content", "--data-dir", "must not be empty",
                             "temporary folder", "belong to --headless and --screenshot", "exit code 2",
                             "--check-story FILE", "goes with no other option"}) {
        EXPECT_NE(message.find(rule), std::string::npos) << rule << "\n" << message;
    }
}

}  // namespace
}  // namespace lk
