// ChildProcess: exit statuses come back, arguments reach the program verbatim (no shell reads
// them), and a program that stops reading makes writes fail instead of killing this process.
#include "util/childprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

using util::ChildProcess;

// A child ended by a signal has no exit status of its own: the shell expands $$ to its own process
// id, kills itself, and run reports -1.
TEST(ChildProcess, RunReturnsTheExitStatus) {
    const struct {
        std::vector<std::string> argv;
        int status;
    } cases[] = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"sh", "-c", "exit 7"}, 7},
        {{"sh", "-c", "kill -9 $$"}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ChildProcess::run(c.argv), c.status) << c.argv.back();
    // A program that cannot be found throws instead of returning a number that could pass for an
    // exit status.
    EXPECT_THROW(ChildProcess::run({"no-such-program-here"}), util::ChildProcessError);
    EXPECT_TRUE(ChildProcess::onPath("sh"));
    EXPECT_FALSE(ChildProcess::onPath("no-such-program-here"));
}

TEST(ChildProcess, PipesIntoAProgramWhoseArgumentsAreNotParsedByAShell) {
    support::TempDir dir;
    const std::string weird = dir.path("a b; touch pwned $(touch pwned2) 'q'.txt");
    {
        // The word after the script becomes $0 and the odd name becomes $1, which the quotes keep
        // whole.
        ChildProcess cat({"sh", "-c", "cat > \"$1\"", "sh", weird});
        EXPECT_TRUE(cat.write("hello ", 6));
        EXPECT_TRUE(cat.write("world", 5));
        EXPECT_EQ(cat.wait(), 0);
        // A second wait must repeat the first answer, since the system hands out a child's status
        // once.
        EXPECT_EQ(cat.wait(), 0);
    }
    std::ifstream in(weird);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "hello world");
    // The read above opened the file by its full odd name, so one entry means nothing else was
    // made beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path(""))) ++files;
    EXPECT_EQ(files, 1);
}

TEST(ChildProcess, WritingToAProgramThatEndedFails) {
    ChildProcess done({"true"});
    const std::vector<char> chunk(1 << 20, 'x');
    bool written = true;
    // Early writes may succeed while the child is still ending, so the loop goes on until one
    // fails.
    for (int i = 0; i < 64 && written; ++i)  // more than any pipe buffer holds
        written = done.write(chunk.data(), chunk.size());
    EXPECT_FALSE(written);
    EXPECT_EQ(done.wait(), 0);
}

}  // namespace
