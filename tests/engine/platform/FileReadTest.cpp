/*
 * Runs ReadRegularFile against one path that is, in turn, a normal file, a missing one, a link, a
 * device, a pipe and a folder. Each case builds its own object at that path, and the same four
 * results are then checked: the return value, the failure kind, the text and the error message.
 */
#include "engine/platform/FileRead.h"
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace lk {
namespace {

namespace fs = std::filesystem;

TEST(ReadRegularFile, ReadsOnlyRegularFilesUpToTheLimit) {
    const std::string folder = DesktopPaths::MakeTempDataFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/file";
    // The stream closes when the lambda returns, so the bytes are in the file before the read
    // starts.
    auto write = [&](const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        FileReadFailure failure;
        std::string text;
    };
    // The limit is 100 bytes and is inclusive: 100 pass, 101 fail. Links are followed and judged
    // by their target. The pipe has no writer, so a plain blocking open for reading would hang the
    // test.
    const Case cases[] = {
        {"a small file", [&] { write("{\"a\": 1}"); }, FileReadFailure::None, "{\"a\": 1}"},
        {"an empty file", [&] { write(""); }, FileReadFailure::None, ""},
        {"a file of exactly the limit", [&] { write(std::string(100, 'x')); }, FileReadFailure::None,
         std::string(100, 'x')},
        {"a byte over the limit", [&] { write(std::string(101, 'x')); }, FileReadFailure::TooLarge, ""},
        {"no file", [] {}, FileReadFailure::Missing, ""},
        {"a link to a file",
         [&] {
             write("linked");
             fs::rename(path, path + ".real");
             fs::create_symlink(path + ".real", path);
         },
         FileReadFailure::None, "linked"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }, FileReadFailure::NotRegular,
         ""},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, FileReadFailure::NotRegular,
         ""},
        {"a folder", [&] { fs::create_directory(path); }, FileReadFailure::NotRegular, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(path, ec);
        // Removing a link leaves its target alone, so the file behind the link case needs a
        // removal of its own.
        fs::remove(path + ".real", ec);
        c.make();
        // Both results start with wrong values: a failed read has to clear the text, and a
        // successful one has to set the failure to None.
        std::string out = "stale", error;
        FileReadFailure failure = FileReadFailure::Error;
        const bool ok = ReadRegularFile(path, 100, out, error, &failure);
        EXPECT_EQ(ok, c.failure == FileReadFailure::None) << error;
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(error.empty(), ok);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace lk
