/*
 * Writes text to a scratch file, opens a token stream on it and compares the words and line
 * numbers handed out. peek shows the coming token and next moves past it, and both return null at
 * the end, which is what stops drain. A file that can't be read already fails in the constructor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tempdir.h"
#include "util/tokenstream.h"

namespace {

// Holds copies of a token's text and line, so that whole sequences can be compared.
struct Word {
    std::string text;
    int line;
    bool operator==(const Word&) const = default;
};

// Makes a failed comparison print words as text@line. It must be in the namespace of Word for the
// test library to find it.
std::ostream& operator<<(std::ostream& out, const Word& word) { return out << word.text << "@" << word.line; }

// Uses up the stream: afterwards next() returns null, so a second call would give no words.
std::vector<Word> drain(util::TokenStream& stream) {
    std::vector<Word> words;
    while (const util::Token* token = stream.next()) words.push_back({token->text(), token->line()});
    return words;
}

}  // namespace

TEST(TokenStream, SplitsLinesIntoWords) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Word> words;
    } cases[] = {
        {"empty file", "", {}},
        {"blank lines only", "\n  \n\t\r\n\f\n", {}},
        {"padded third line", "\n\n  a\tb  \n", {{"a", 3}, {"b", 3}}},
        {"crlf and lone cr count lines", "x\r\ny\rz\n\nw", {{"x", 1}, {"y", 2}, {"z", 3}, {"w", 5}}},
        {"no word spans lines", "ab\ncd", {{"ab", 1}, {"cd", 2}}},
        {"punctuation is part of words",
         "# comment \"quoted text\" 1.5,-2;",
         {{"#", 1}, {"comment", 1}, {"\"quoted", 1}, {"text\"", 1}, {"1.5,-2;", 1}}},
        {"form feed and vertical tab separate", "a\fb\vc", {{"a", 1}, {"b", 1}, {"c", 1}}},
        {"bytes beyond ascii stay in words", "\xc3\xa9t\xc3\xa9 \xff", {{"\xc3\xa9t\xc3\xa9", 1}, {"\xff", 1}}},
    };
    support::TempDir dir;
    for (const Case& c : cases) {
        util::TokenStream stream(dir.write("words.txt", c.bytes));
        // The full count is available before the first token is taken.
        EXPECT_EQ(stream.size(), static_cast<int>(c.words.size())) << c.name;
        EXPECT_EQ(drain(stream), c.words) << c.name;
    }
}

TEST(TokenStream, PeekAndNextStopAtTheEnd) {
    support::TempDir dir;
    util::TokenStream stream(dir.write("two.txt", "first second\n"));
    // Stops the test on null, because the next line dereferences the result.
    ASSERT_NE(stream.peek(), nullptr);
    EXPECT_EQ(stream.peek()->text(), "first");
    // Peeking again gives the same token, and the position stays at 0.
    EXPECT_EQ(stream.peek(), stream.peek());
    EXPECT_EQ(stream.position(), 0);
    EXPECT_EQ(stream.next()->text(), "first");
    EXPECT_EQ(stream.next()->text(), "second");
    // Calls past the end have no effect: the position stays at 2, the number of tokens.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stream.next(), nullptr);
        EXPECT_EQ(stream.peek(), nullptr);
        EXPECT_EQ(stream.position(), 2);
    }

    util::TokenStream empty(dir.write("empty.txt", ""));
    EXPECT_EQ(empty.peek(), nullptr);
    EXPECT_EQ(empty.next(), nullptr);
    EXPECT_EQ(empty.position(), 0);
}

TEST(TokenStream, UnreadableFilesRaiseTokenStreamException) {
    support::TempDir dir;
    const std::string missing = dir.path("logo.zvl");
    try {
        util::TokenStream stream(missing);
        FAIL() << "no error for a missing file";
    } catch (const util::TokenStreamException& error) {
        // The message has the same wording as the FileOpenError of readLines, but arrives under
        // the stream's own exception type.
        EXPECT_EQ(std::string(error.what()), "Cannot open or create file '" + missing + "'");
    }
    EXPECT_THROW(util::TokenStream(dir.path("")), util::TokenStreamException);
}
