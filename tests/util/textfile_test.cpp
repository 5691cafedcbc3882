/*
 * Checks how text files are split into lines, which files are refused and how unprintable bytes
 * are shown. The reading tests put known bytes into a scratch folder, read them back through
 * util::readLines or util::readFile and compare the content or the error text. The escaping test
 * needs no files and compares strings directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/tempdir.h"
#include "util/textfile.h"

namespace {

std::vector<std::string> linesOf(const std::string& path) {
    // The list needs a name: begin() and end() must come from the same object, which two calls of
    // readLines would not give.
    const util::LinkedList<std::string> lines = util::readLines(path);
    return std::vector<std::string>(lines.begin(), lines.end());
}

}  // namespace

TEST(ReadLines, SplitsAtEveryTerminator) {
    struct Case {
        const char* name;
        // Literals are split after \xff because B is a hex digit and would join the escape. The
        // explicit length 8 keeps the zero byte, where a plain literal would end.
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
    // Stops the test on a wrong count, since front() and back() are undefined on an empty vector.
    ASSERT_EQ(lines.size(), 3000u);
    EXPECT_EQ(lines.front(), "line 0");
    EXPECT_EQ(lines.back(), "line 2999");
    // Unlike readLines, readFile must keep the terminators, so the CR LF pairs come back too.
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
    // What is not a regular file is refused before it is read: a folder, an endless device, a
    // pipe (whose opening would wait for a writer). So is a file beyond the limit.
    const std::string fifo = dir.path("pipe.glsl");
    // Without the pipe, its case below would meet a missing file instead.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string ten = dir.write("ten.txt", "0123456789");
    const struct {
        std::string file;
        // The limit is inclusive: ten bytes fail against 9 here and pass against 10 after the
        // loop.
        std::size_t maxBytes;
        std::string reason;
    } cases[] = {
        {dir.path(""), util::MAX_TEXT_FILE_BYTES, "not a regular file"},
        {"/dev/zero", util::MAX_TEXT_FILE_BYTES, "not a regular file"},
        {fifo, util::MAX_TEXT_FILE_BYTES, "not a regular file"},
        {ten, 9, "larger than 9 bytes"},
        {dir.write("big.txt", std::string((1u << 20) + 1, 'x')), 1u << 20, "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        try {
            util::readFile(c.file, c.maxBytes);
            // Records the failure without leaving the function, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const util::FileReadError& error) {
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(std::string(error.what()), "Cannot read file '" + c.file + "': " + c.reason);
        }
    }
    EXPECT_EQ(util::readFile(ten, 10), "0123456789");
}

// Escaping goes byte by byte wherever no valid UTF-8 character is found: E2 82 followed by a space
// lacks its third byte, so both bytes are escaped and the space stays. Backslashes are not
// escaped, so the result cannot be turned back unambiguously.
TEST(Printable, EscapesControlAndHighBytesButKeepsShownCharacters) {
    const struct {
        std::string text, shown;
    } cases[] = {
        // clang-format off
        {"plain text", "plain text"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[2J\x7f\t\n", "\\x1b[2J\\x7f\\x09\\x0a"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},  // UTF-8 stays
        {"\xff\x80 \x9b" "2J", "\\xff\\x80 \\x9b" "2J"},          // bytes that are no UTF-8, a Latin-1 CSI
        {"\xc2\x9b" "2J \xc2\xa0", "\\xc2\\x9b" "2J \xc2\xa0"},  // the C1 control U+009B; a no-break space
        {"\xe2\x82 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80",       // cut short, overlong, surrogate, too high
         "\\xe2\\x82 \\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
        {"\\x41", "\\x41"},  // already shown text stays as it is
        // clang-format on
    };
    for (const auto& c : cases) EXPECT_EQ(util::printable(c.text), c.shown) << c.shown;
}
