// The zvlcheck tool as a logo author runs it: a report line per file, the reader's message and
// exit status 1 for a broken one, and the tunnel's greetings logos all loading.
#include <gtest/gtest.h>

#include <string>

#include "demo/apprunner.h"
#include "demo/tunneleffect.h"
#include "support/tempdir.h"

namespace {

std::string zvlcheck() { return std::string(QL_BINARY_DIR) + "/zvlcheck"; }

TEST(ZVLCheck, ReportsEachFileAndFailsOnABrokenOne) {
    support::TempDir dir;
    const std::string good = dir.write("good.zvl", "ZVL version 1\nline 0 0 200 0\ncurve3 0 0 25 -50 50 0\n");
    const std::string bad = dir.write("bad.zvl", "ZVL version 1\nline 0 0 200 0\nlnie 1 2 3 4\n");
    const auto both = support::runProgram(zvlcheck(), support::shellQuote(good) + " " + support::shellQuote(bad));
    EXPECT_EQ(both.status, 1);
    // 21 pieces of the line, 12 of the curve's 112 units; 200 wide, 50 high.
    EXPECT_NE(both.output.find(good + ": 33 segments, 200 x 50\n"), std::string::npos) << both.output;
    EXPECT_NE(both.output.find(bad + "(3) : unknown token : lnie\n"), std::string::npos) << both.output;

    const auto one = support::runProgram(zvlcheck(), support::shellQuote(good));
    EXPECT_EQ(one.status, 0) << one.output;
    const auto missing = support::runProgram(zvlcheck(), support::shellQuote(dir.path("none.zvl")));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("none.zvl"), std::string::npos) << missing.output;
}

// What is not a logo file is refused by name without being read whole, and a broken file's
// bytes (its magic, the file name) come back with their control bytes escaped.
TEST(ZVLCheck, RefusesWhatIsNoLogoFileAndEscapesItsBytes) {
    support::TempDir dir;
    const std::string magic = dir.write("magic.zvl", "Z\x1b[2JVL version 1\nline 0 0 1 1\n");
    const std::string named = dir.write("bell\x07.zvl", "ZVL version 1\nlnie\n");
    const std::string high = dir.write("high.zvl",
                                       "ZVL version 1\nline 0 0 1 1\nl\x9b"
                                       "2J\xff\n");
    const struct {
        std::string args;
        std::string expected;
    } cases[] = {
        {"/dev/zero", "Cannot read file '/dev/zero': not a regular file\n"},
        {support::shellQuote(dir.path("")), "Cannot read file '" + dir.path("") + "': not a regular file\n"},
        {support::shellQuote(magic), magic + "(1) : not a ZVL file (Z\\x1b[2JVL instead)\n"},
        {support::shellQuote(named), dir.path("bell\\x07.zvl") + "(2) : unknown token : lnie\n"},
        {support::shellQuote(high), high + "(3) : unknown token : l\\x9b2J\\xff\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto run = support::runProgram(zvlcheck(), c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, c.expected);
    }
}

// Help in every spelling on standard output; an unknown option, no file, or a logo the demo
// could not show (no segments) fail.
TEST(ZVLCheck, OptionsAndALogoWithoutSegments) {
    support::TempDir dir;
    const std::string empty = dir.write("empty.zvl", "ZVL version 1\n");
    const struct {
        std::string args;
        int status;
        std::string start;  // of the output, standard output and error together
    } cases[] = {
        {"-h", 0, "usage: zvlcheck FILE...\n"},
        {"-help", 0, "usage: zvlcheck FILE...\n"},
        {"--help", 0, "usage: zvlcheck FILE...\n"},
        {"", 1, "usage: zvlcheck FILE...\n"},
        {"-x", 1, "zvlcheck: unknown option -x (a file named so: ./-x)\n"},
        {support::shellQuote(empty), 1, empty + ": no segments: the logo draws nothing, the demo cannot show it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto run = support::runProgram(zvlcheck(), c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output.rfind(c.start, 0), 0u) << run.output;
    }
}

TEST(ZVLCheck, EveryGreetingsLogoLoads) {
    std::string files;
    for (const char* name : demo::TunnelEffect::LOGO_FILES)
        files += " " + support::shellQuote(std::string(QL_SOURCE_DIR) + "/data/zvl/Greetzs/" + name);
    const auto run = support::runProgram(zvlcheck(), files);
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* name : demo::TunnelEffect::LOGO_FILES)
        EXPECT_NE(run.output.find(std::string(name) + ": "), std::string::npos) << run.output;
}

}  // namespace
