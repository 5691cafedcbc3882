#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tempdir.h"
#include "util/textfile.h"

namespace {

std::vector<std::string> linesOf(const std::string& path) {
    const util::LinkedList<std::string> lines = util::readLines(path);
    return std::vector<std::string>(lines.begin(), lines.end());
}

}  // namespace

TEST(ReadLines, SplitsAtEveryTerminator) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"crlf", "A\r\nB\n", {"A", "B"}},
        {"lone cr", "A\rB", {"A", "B"}},
        {"empty line", "A\n\nB", {"A", "", "B"}},
        {"no final terminator", "A", {"A"}},
        {"final cr", "A\r", {"A"}},
        {"empty file", "", {}},
        {"only a terminator", "\n", {""}},
        {"cr then crlf", "\r\r\n", {"", ""}},
        {"lf cr is two terminators", "A\n\rB", {"A", "", "B"}},
        {"byte 255",
         "A\xff"
         "B\xff",
         {"A", "B"}},
        {"other bytes kept", std::string("\tx \x01\0\xc3\xa9\n", 8), {std::string("\tx \x01\0\xc3\xa9", 7)}},
    };
    support::TempDir dir;
    for (const Case& c : cases) EXPECT_EQ(linesOf(dir.write("lines.txt", c.bytes)), c.lines) << c.name;
}

TEST(ReadLines, ReadsLongFilesWhole) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    support::TempDir dir;
    const std::vector<std::string> lines = linesOf(dir.write("long.glsl", bytes));
    ASSERT_EQ(lines.size(), 3000u);
    EXPECT_EQ(lines.front(), "line 0");
    EXPECT_EQ(lines.back(), "line 2999");
    EXPECT_EQ(util::readFile(dir.path("long.glsl")), bytes);
}

TEST(ReadLines, ReportsFilesItCannotRead) {
    support::TempDir dir;
    const std::string missing = dir.path("missing.glsl");
    try {
        util::readLines(missing);
        FAIL() << "no error for a missing file";
    } catch (const util::FileOpenError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open or create file '" + missing + "'");
    }
    // A folder opens on Linux but cannot be read as a file.
    EXPECT_THROW(util::readLines(dir.path("")), util::FileError);
}
