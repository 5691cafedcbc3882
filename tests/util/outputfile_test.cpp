/*
 * Checks util::OutputFile and writeOutputFile by what is left on disk in scratch folders, on a
 * small tmpfs and on device files. The tests write to a target, commit or abandon it, then read
 * the target back and count the folder's entries, so a leftover temporary file shows up as one
 * entry too many. Failures must arrive as FileWriteError with the exact text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/smalldisk.h"
#include "support/tempdir.h"
#include "util/outputfile.h"

namespace util {
namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
    // A file that cannot be opened reads as empty, so the checks compare with text that is not
    // empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int entries(const fs::path& folder) { return static_cast<int>(std::distance(fs::directory_iterator(folder), {})); }

TEST(OutputFile, ReplacesTheFileOnlyWhenCommitted) {
    const support::TempDir dir;
    const std::string target = dir.write("out.png", "old");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so the mode check
    // below shows it was carried over.
    chmod(target.c_str(), 0640);
    {
        OutputFile file(target);
        file.write("new bytes");
        EXPECT_EQ(contents(target), "old") << "the old file stays until the new one is whole";
        EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), dir.folder()) << "written beside its place";
        file.commit();
    }
    EXPECT_EQ(contents(target), "new bytes");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640)) << "the replaced file's mode";
    {
        // The inner scope ends the object without a commit, so its destructor has run before the
        // folder is counted.
        OutputFile file(target);
        file.write("abandoned");
    }
    EXPECT_EQ(contents(target), "new bytes") << "a write never committed changes nothing";
    EXPECT_EQ(entries(dir.folder()), 1) << "and leaves no temporary file";
}

TEST(OutputFile, FullDiskLeavesTheEarlierFileAndNamesIt) {
    const support::SmallDisk disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::string target = disk.path("chart.png");
    const std::string old(20000, 'o');
    writeOutputFile(target, old);
    try {
        // Either content fits in the 65536 bytes alone, but 20000 + 60000 = 80000 do not: this
        // fails only while the old file is kept during the write.
        writeOutputFile(target, std::string(60000, 'n'));
        FAIL() << "the full disk went unnoticed";
    } catch (const FileWriteError& e) {
        EXPECT_STREQ(e.what(), ("Cannot write " + target + ": No space left on device").c_str());
    }
    EXPECT_EQ(contents(target), old);
    EXPECT_EQ(entries(disk.folder()), 1);
}

TEST(OutputFile, DeviceIsWrittenAsItIs) {
    {
        OutputFile file("/dev/null");
        EXPECT_EQ(file.temporaryPath(), "/dev/null");
        file.write("gone");
        file.commit();
    }
    // Still a device node: a commit that moved a regular file into its place would fail here.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    OutputFile full("/dev/full");
    // Outside the try block, so the error has to come from the commit and not from this write.
    full.write("x");
    try {
        full.commit();
        FAIL() << "a write to /dev/full went unnoticed";
    } catch (const FileWriteError& e) {
        EXPECT_STREQ(e.what(), "Cannot write /dev/full: No space left on device");
    }
}

TEST(OutputFile, RefusesItsOwnInputAndAFolder) {
    const support::TempDir dir;
    const std::string input = dir.write("a.txt", "input");
    fs::create_symlink(input, dir.path("link.txt"));
    fs::create_directory(dir.path("folder"));
    // clang-format off
    const struct { std::string path; std::string message; } cases[] = {
        {input, "Cannot write " + input + ": it is the input " + input + "; name another output"},
        {dir.path("link.txt"), "Cannot write " + dir.path("link.txt") + ": it is the input " + input + "; name another output"},
        {dir.path("folder"), "Cannot write " + dir.path("folder") + ": Is a directory"},
        {"", "Cannot write \"\": an empty file name"},
    };
    // clang-format on
    for (const auto& c : cases) {
        try {
            OutputFile file(c.path, {input});
            // Unlike FAIL(), this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << c.path << " was taken";
        } catch (const FileWriteError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(contents(input), "input");
    // The input, the link and the folder.
    EXPECT_EQ(entries(dir.folder()), 3);
}

TEST(OutputFile, LinkIsWrittenThrough) {
    const support::TempDir dir;
    const std::string file = dir.write("real.txt", "old");
    fs::create_symlink(file, dir.path("link.txt"));
    writeOutputFile(dir.path("link.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.path("link.txt")));
    EXPECT_EQ(contents(file), "new");
}

}  // namespace
}  // namespace util
