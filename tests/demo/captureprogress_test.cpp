// CaptureProgress: what a terminal and what a log file receive over a whole capture.
#include "demo/captureprogress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Plays a whole capture of `total` frames into a scratch file and returns the text written. The
// made-up clock gives each frame 0.5 s of elapsed time and 0.03 s of CPU, hence 2.00 frames/s and
// 30 ms a frame for every total.
std::string progressOf(long long total, bool terminal) {
    std::FILE* f = std::tmpfile();
    {
        demo::CaptureProgress progress(f, total, terminal);
        for (long long n = 1; n <= total; ++n) progress.frameDone(n, 0.5 * static_cast<double>(n));
        progress.finish(total, 0.5 * static_cast<double>(total), 0.03 * static_cast<double>(total));
    }
    // A stream just written to must be repositioned before it is read.
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

TEST(CaptureProgress, LogGetsALineEveryTenthAndNoCarriageReturns) {
    for (long long total : {1000LL, 7LL, 1LL}) {
        SCOPED_TRACE(total);
        const std::string log = progressOf(total, false);
        EXPECT_EQ(log.find('\r'), std::string::npos);
        const auto lines = std::count(log.begin(), log.end(), '\n');
        // At most ten progress lines plus the closing summary.
        EXPECT_LE(lines, 11);
        EXPECT_NE(log.find("(100 %), 0 s left\n"), std::string::npos) << log;
        EXPECT_NE(log.find("captured " + std::to_string(total) + " frames in "), std::string::npos) << log;
        EXPECT_NE(log.find("(2.00 frames/s, 30 ms of CPU a frame)\n"), std::string::npos) << log;
    }
    const std::string log = progressOf(1000, false);
    // `rfind` from position 0 matches only at the very start, so nothing precedes frame 100. There
    // 50 s have passed, and 900 frames at 0.5 s leave 450 s.
    EXPECT_EQ(log.rfind("frame 100 of 1000 (10 %), 450 s left\n", 0), 0u) << log;
    EXPECT_NE(log.find("frame 500 of 1000 (50 %), 250 s left\n"), std::string::npos) << log;
}

TEST(CaptureProgress, TerminalLineRewritesItselfAfterEveryFrame) {
    const std::string tty = progressOf(50, true);
    EXPECT_EQ(std::count(tty.begin(), tty.end(), '\r'), 50);
    // One newline ends the rewritten line, the other the summary.
    EXPECT_EQ(std::count(tty.begin(), tty.end(), '\n'), 2);
    EXPECT_NE(
        tty.find("\rframe 50 of 50, 0 s left   \ncaptured 50 frames in 25.0 s (2.00 frames/s, 30 ms of CPU a frame)\n"),
        std::string::npos);
}

}  // namespace
