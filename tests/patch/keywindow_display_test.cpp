// qlpatch -play -keys where there is no display to open the key window on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/shell.h"
#include "support/tempdir.h"

namespace {

const std::string QLPATCH = std::string(QL_BINARY_DIR) + "/qlpatch";

// The key window needs a display: without one (or with one that is not there) -keys is a clear
// error, and SDL never falls back to a text-mode driver that would take over the terminal.
TEST(QLPatchPlay, KeysWithoutADisplayAreAClearError) {
    support::TempDir dir;
    const std::string patch = dir.path("keys.patch");
    std::ofstream(patch) << "module synth TestSynth\nconnect synth.OUT dac.IN\n";
    // clang-format off
    const struct { const char* environment; std::string message; } cases[] = {
        {"-u DISPLAY -u SDL_VIDEODRIVER", "qlpatch: the key window of -keys needs a display, and DISPLAY is not set\n"},
        {"-u DISPLAY SDL_VIDEODRIVER=x11", "qlpatch: the key window of -keys needs a display, and DISPLAY is not set\n"},
        {"-u SDL_VIDEODRIVER DISPLAY=:977", "qlpatch: Unable to open the key window on display :977 : "},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        const std::string command = std::string("timeout 30 env ") + c.environment + " SDL_AUDIODRIVER=dummy " +
                                    support::shellQuote(QLPATCH) + " -play -seconds 1 -keys synth " +
                                    support::shellQuote(patch) + " </dev/null 2>&1";
        std::string output;
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
        EXPECT_EQ(output.rfind(c.message, 0), 0u) << output;
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << "terminal codes: " << output;
    }
}

}  // namespace
