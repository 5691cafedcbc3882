// `make run` without a display (scripts/run.sh): the frame count and rate it announces before
// rendering are those of the capture it then makes, over the span and rate asked for, and it
// falls back from 60 to 30 frames/s only when its estimate of 60 exceeds RUN_MAX_MINUTES.
#include <gtest/gtest.h>

#include "support/shell.h"
#include "support/tempdir.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

extern char** environ;

namespace {

struct ScriptRun {
    int status = -1;
    std::string output;
};

// scripts/run.sh with no display, rendering PNG frames of the built program into `folder`.
ScriptRun runScript(const std::string& args, const std::string& maxMinutes, const std::string& folder) {
    // A script that hangs fails instead of holding the test run.
    const std::string command = "timeout 120 env -u DISPLAY BUILD=" + support::shellQuote(QL_BINARY_DIR) +
                                " RUN_OUT=" + support::shellQuote(folder) + " RUN_MAX_MINUTES=" + maxMinutes +
                                " bash " + support::shellQuote(std::string(QL_SOURCE_DIR) + "/scripts/run.sh") + " " +
                                args + " 2>&1";
    ScriptRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    run.status = pclose(pipe);
    return run;
}

int framesIn(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("frame", 0) == 0) ++count;
    }
    return count;
}

TEST(RunScript, AnnouncesTheFramesAndRateItCaptures) {
    const struct {
        const char* args;
        const char* maxMinutes;
        int fps;     // announced and used
        bool timed;  // a span long enough to be timed first
        int frames;  // the count to expect; 0: up to the demo's end
    } cases[] = {
        // To the demo's end: its last frame is the first at or after the end.
        {"-w 160 -h 90 -from 120", "15", 60, true, 0},
        // An estimate above the limit falls back to 30 frames/s, counted anew.
        {"-w 160 -h 90 -from 120", "0", 30, true, 0},
        // -fps decides whatever the estimate; -from and -to bound the count.
        {"-w 160 -h 90 -from 20 -to 21.5 -fps 24", "0", 24, false, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " RUN_MAX_MINUTES=" + c.maxMinutes);
        support::TempDir dir;
        const std::string folder = dir.path("frames");
        const ScriptRun run = runScript(c.args, c.maxMinutes, folder);
        ASSERT_EQ(run.status, 0) << run.output;
        std::smatch announced;
        ASSERT_TRUE(std::regex_search(run.output, announced, std::regex(R"(\b(\d+) frames at (\d+) frames/s)")))
            << run.output;
        std::smatch captured;
        ASSERT_TRUE(std::regex_search(run.output, captured, std::regex(R"(\ncaptured (\d+) frames)"))) << run.output;
        EXPECT_EQ(std::stoi(announced[2]), c.fps) << run.output;
        EXPECT_EQ(announced[1], captured[1]) << run.output;
        EXPECT_EQ(framesIn(folder), std::stoi(captured[1]));
        EXPECT_EQ(run.output.find("This machine captures about ") != std::string::npos, c.timed) << run.output;
        if (c.frames > 0) {
            EXPECT_EQ(std::stoi(captured[1]), c.frames);
        }
    }
}

// The script leaves the options to the program: a bad value is the program's own error before
// anything starts, and -help is the program's help, with nothing rendered.
TEST(RunScript, OptionsAreReadByTheProgramAlone) {
    // clang-format off
    const struct { const char* args; int status; std::string output; } cases[] = {
        {"-from abc -to 1", 1, "Error: float expected for from, not abc\n"},
        {"-from 1e400", 1, "Error: float expected for from, not 1e400\n"},
        {"-from inf", 1, "Error: float expected for from, not inf\n"},
        {"-fps", 1, "Error: Missing fps\n"},
        {"-w 160 -fps", 1, "Error: Missing fps\n"},
        {"-from 1.001 -to 1.002", 1, "Error: No frame to capture from 1.001 s to 1.002 s at 60 fps: the demo lasts 124.36 s\n"},
        {"-help", 0, "Usage: ql01 [options]\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        support::TempDir dir;
        const ScriptRun run = runScript(c.args, "15", dir.path("frames"));
        ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
        EXPECT_EQ(WEXITSTATUS(run.status), c.status) << run.output;
        EXPECT_EQ(run.output.substr(0, c.output.size()), c.output);
        if (c.status != 0) {
            EXPECT_EQ(run.output, c.output);
        }
        EXPECT_EQ(run.output.find("Rendering"), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(dir.path("frames")));
    }
}

// A terminal that closes (SIGHUP) or a Ctrl-C (SIGINT), sent to the whole command as a terminal
// sends it, stops the capture with its files complete and in place, and the script says where.
TEST(RunScript, SignalFromTheTerminalCompletesTheCapture) {
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        support::TempDir dir;
        const std::string folder = dir.path("frames");
        const std::string log = dir.path("log");
        const std::string command = "exec env -u DISPLAY BUILD=" + support::shellQuote(QL_BINARY_DIR) +
                                    " RUN_OUT=" + support::shellQuote(folder) + " bash " +
                                    support::shellQuote(std::string(QL_SOURCE_DIR) + "/scripts/run.sh") +
                                    " -w 160 -h 90 -nosound >" + support::shellQuote(log) + " 2>&1";
        // A process group of its own with the terminal's signals at their defaults, as a shell
        // starts a command in the foreground.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGHUP);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, &attributes, const_cast<char**>(argv), environ), 0);
        posix_spawnattr_destroy(&attributes);
        const auto said = [&](const std::string& text) {
            std::ifstream in(log);
            const std::string output{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            return output.find(text) != std::string::npos;
        };
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!said("frame ") && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(-pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream in(log);
        const std::string output{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        EXPECT_NE(output.find("Capture stopped at frame "), std::string::npos) << output;
        EXPECT_NE(output.find("The demo is in " + folder), std::string::npos) << output;
        EXPECT_GT(framesIn(folder), 0) << output;
    }
}

}  // namespace
