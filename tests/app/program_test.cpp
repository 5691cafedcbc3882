// The built program end to end: exit status, the one-line error report on standard error,
// -help on standard output, and a window that ends on SIGTERM or on the release of Escape.
// Runs ./ql01 of the build tree from another working directory.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/tempdir.h"
#include "support/xdisplay.h"

namespace {

using namespace std::chrono_literals;
using Words = std::vector<std::string>;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Environment variables changed for the program: a value to set, or none to unset.
// The files a capture into `target` is writing, until it moves them into place: the temporary
// folder of its frames, or the temporary files of its video, named after the target beside it.
std::vector<std::filesystem::path> pendingCapture(const std::filesystem::path& target) {
    std::vector<std::filesystem::path> found;
    const std::string prefix = target.filename().string() + ".";
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(target.parent_path(), error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        if (it->path().filename().string().rfind(prefix, 0) == 0) found.push_back(it->path());
    return found;
}

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The program running in a child process, its output going to files (no pipe can fill up).
class Program {
public:
    explicit Program(const Words& words, const Environment& environment = {},
                     const std::string& path = std::string(QL_BINARY_DIR) + "/ql01") {
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // Started from elsewhere: the program finds its own folder. A process group of its
            // own, as a terminal gives a command, so that signalGroup reaches its children too.
            setpgid(0, 0);
            if (chdir(dir_.folder().c_str()) != 0) _exit(127);
            const int out = open(dir_.path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(dir_.path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            for (const auto& [name, value] : environment) {
                if (value) {
                    setenv(name.c_str(), value->c_str(), 1);
                } else {
                    unsetenv(name.c_str());
                }
            }
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
    }

    ~Program() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The wait status once the program has ended within `limit`.
    std::optional<int> waitFor(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!status_ && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
            } else {
                std::this_thread::sleep_for(20ms);
            }
        }
        return status_;
    }

    void signal(int number) { kill(pid_, number); }
    // As a terminal's Ctrl-C: the program and every child it started.
    void signalGroup(int number) { kill(-pid_, number); }
    pid_t pid() const { return pid_; }
    std::string out() const { return readFile(dir_.path("out")); }
    std::string err() const { return readFile(dir_.path("err")); }

private:
    support::TempDir dir_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

std::string describe(const std::optional<int>& status) {
    if (!status) return "still running";
    if (WIFEXITED(*status)) return "exit " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status)) return "killed by signal " + std::to_string(WTERMSIG(*status));
    return "stopped";
}

std::string joined(const Words& words) {
    std::string text;
    for (const std::string& word : words) text += "[" + word + "] ";
    return text;
}

TEST(Program, CommandLineFaultsReportOneLineAndExitOne) {
    const struct {
        Words words;
        std::string message;
    } cases[] = {
        {{"-x"}, "Unknown argument : -x"},
        {{"-w"}, "Missing width"},
        {{"-w", "abc"}, "integer expected for width, not abc"},
        {{"-w", "99999999999"}, "integer out of range for width: 99999999999"},
        {{"-g", "2,2"}, "float expected for Gamma, not 2,2"},
        {{"-a", "3", "-w", "640"}, "No such FSAA option (should be 1, 2, 4, 8 or 16)"},
        {{"-a", "3", "-x"}, "Unknown argument : -x"},
        {{"-r", "16/9 "}, "Use 4/3, 5/4, 16/9 or 16/10 as ratio"},
        {{"-capture"}, "Missing capture path"},
        {{"-fps", "0"}, "fps must be between 1 and 1000, not 0"},
        {{"-from", "later"}, "float expected for from, not later"},
        {{"-from", "2", "-to", "1"}, "from must be less than to, not 2 and 1"},
        {{"-nf", "-w", "64", "-h", "64", "-from", "1e18", "-capture", "x"},
         "No frame to capture from 1e+18 s at 60 fps: the demo lasts 124.36 s"},
        {{"-nf", "-w", "64", "-h", "64", "-from", "124.5"},
         "No frame to play from 124.5 s at 60 fps: the demo lasts 124.36 s"},
        // Digits enough to tell the two apart: the double nearest 9.999999999999999 reads so.
        {{"-nf", "-w", "64", "-h", "64", "-from", "9.999999999999999", "-to", "10"},
         "No frame to play from 9.999999999999998 s to 10 s at 60 fps: the demo lasts 124.36 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.words));
        Program program(c.words);
        const auto status = program.waitFor(30s);
        EXPECT_EQ(describe(status), "exit 1");
        EXPECT_EQ(program.err(), "Error: " + c.message + "\n");
        EXPECT_EQ(program.out(), "");
    }
}

// Faults of the surroundings rather than of the command line: each says what is wrong and what
// to do, on one line, before any window opens.
TEST(Program, StartUpFaultsSayWhatToDo) {
    const std::string noDisplay =
        "Error: No display: DISPLAY is not set and SDL_VIDEODRIVER chooses no video driver. "
        "To render without a display, capture under a virtual X server: xvfb-run";
    const struct {
        const char* what;
        Environment environment;
        std::string start;  // what the report begins with
    } cases[] = {
        {"no display", {{"DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}}, noDisplay},
        {"empty display", {{"DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, noDisplay},
        // SDL's own reason follows its failure.
        {"no such driver", {{"SDL_VIDEODRIVER", "nonesuch"}}, "Error: Unable to initialize SDL subsystem. No "},
        {"x11 without a display",
         {{"DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "x11"}},
         "Error: No display: SDL_VIDEODRIVER chooses x11 and DISPLAY is not set. To render without a display, capture "
         "under a virtual X server: xvfb-run"},
        // A display number no X server of the tests' takes.
        {"no server at the display",
         {{"DISPLAY", ":59999"}, {"SDL_VIDEODRIVER", std::nullopt}},
         "Error: Cannot open display :59999: no X server answers at the display DISPLAY names. To render"},
        {"no server at the display for x11",
         {{"DISPLAY", ":59999"}, {"SDL_VIDEODRIVER", "x11"}},
         "Error: Cannot open display :59999: no X server answers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Program program({"-nf", "-nosound", "-w", "320", "-h", "200"}, c.environment);
        EXPECT_EQ(describe(program.waitFor(30s)), "exit 1");
        const std::string err = program.err();
        EXPECT_EQ(err.rfind(c.start, 0), 0u) << err;
        // The command it gives runs this very program, wherever it was started from.
        if (err.find("xvfb-run") != std::string::npos) {
            const auto program = std::filesystem::canonical(std::filesystem::path(QL_BINARY_DIR) / "ql01");
            EXPECT_NE(err.find(" SDL_VIDEODRIVER=x11 " + program.string() + " -nf "), std::string::npos) << err;
        }
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_EQ(err.find('\033'), std::string::npos) << "escape codes from a text-console driver";
        EXPECT_EQ(program.out(), "");
    }
}

// The build tree's data/ is the source tree's own: F5 reads what a maker edits, not a copy the
// next build overwrites.
TEST(Program, BuildTreeReadsTheSourceTreesDataFiles) {
    namespace fs = std::filesystem;
    if (QL_DATA_COPY) GTEST_SKIP() << "a tree built with QL_DATA_COPY has a copy of its own";
    const fs::path source = fs::path(QL_SOURCE_DIR) / "data/shaders/orange_pixel.glsl";
    const fs::path built = fs::path(QL_BINARY_DIR) / "data/shaders/orange_pixel.glsl";
    EXPECT_TRUE(fs::equivalent(source, built)) << built << " is not " << source;
}

// A copy of the program whose data folder is missing, or lacks some files, names the folder
// and the first missing file before loading anything.
TEST(Program, MissingOrIncompleteDataFolderIsNamed) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::vector<std::string> removed;  // from the copied data folder; "data" removes it all
        std::string message;               // with DIR for the copy's folder
    } cases[] = {
        {"missing",
         {"data"},
         "No data folder: DIR/data is missing; the program reads its shaders, pictures, logos and music from data/ "
         "beside it (the build puts it there)"},
        {"one file",
         {"data/music/drefin_orange_guy.ogg"},
         "The data folder DIR/data is incomplete: data/music/drefin_orange_guy.ogg is missing (the build puts the "
         "whole data/ folder beside the program)"},
        {"two files",
         {"data/zvl/Greetzs/fizzlark.zvl", "data/tex/paper.jpg"},
         "The data folder DIR/data is incomplete: data/tex/paper.jpg and 1 more file are missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const support::TempDir folder;
        const fs::path& app = folder.folder();
        fs::copy_file(fs::path(QL_BINARY_DIR) / "ql01", app / "ql01");
        fs::copy(fs::path(QL_BINARY_DIR) / "data", app / "data", fs::copy_options::recursive);
        for (const std::string& removed : c.removed) fs::remove_all(app / removed);
        std::string expected = c.message;
        expected.replace(expected.find("DIR"), 3, app.string());
        Program program({"-nf", "-nosound", "-w", "320", "-h", "200"}, {}, (app / "ql01").string());
        EXPECT_EQ(describe(program.waitFor(30s)), "exit 1");
        EXPECT_EQ(program.err().rfind("Error: " + expected, 0), 0u) << program.err();
    }
}

TEST(Program, HelpListsTheOptionsOnStandardOutput) {
    for (const Words& words : {Words{"-help"}, Words{"--help"}, Words{"-nf", "-help", "-x"}}) {
        SCOPED_TRACE(joined(words));
        Program program(words);
        EXPECT_EQ(describe(program.waitFor(30s)), "exit 0");
        EXPECT_EQ(program.err(), "");
        const std::string out = program.out();
        for (const char* option :
             {"-fullscreen", "-no-fullscreen", "-fsaa", "-gamma", "-height", "-width", "-ratio", "-nosound",
              "-no-music", "-no-sound", "-capture", "-fps", "-from", "-to", "-loop", "--help"}) {
            EXPECT_NE(out.find(option), std::string::npos) << option;
        }
    }
}

// What a command prints on its standard output, without the last newline ("" when it fails).
std::string commandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) text += chunk;
        if (pclose(pipe) != 0) text.clear();
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

TEST(Program, VersionNamesTheBuildAndItsCommit) {
    // The build took its version from the source tree's own git repository; a tree outside
    // git, or unpacked inside another repository, says "unknown" (or its VERSION file's).
    const std::string git = std::string("git -C '") + QL_SOURCE_DIR + "' ";
    std::string described = commandOutput(git + "describe --always 2>/dev/null");
    std::string commit = commandOutput(git + "rev-parse HEAD 2>/dev/null");
    const std::string top = commandOutput(git + "rev-parse --show-toplevel 2>/dev/null");
    std::error_code error;
    if (commit.empty() || std::filesystem::canonical(top, error) != std::filesystem::canonical(QL_SOURCE_DIR)) {
        described = readFile(std::string(QL_SOURCE_DIR) + "/VERSION");
        described = described.empty() ? "unknown" : described.substr(0, described.find('\n'));
        commit = "unknown";
    }
    for (const char* word : {"-version", "--version"}) {
        SCOPED_TRACE(word);
        Program program({"-nf", word, "-x"});
        EXPECT_EQ(describe(program.waitFor(30s)), "exit 0");
        EXPECT_EQ(program.err(), "");
        const std::string out = program.out();
        // "-dirty" follows the description when the tree had changes as it was built.
        EXPECT_EQ(out.rfind("ql01 " + described, 0), 0u) << out;
        EXPECT_NE(out.find(" (commit " + commit + ")\n"), std::string::npos) << out;
    }
}

// With no sound device (no such driver, no sound server and no ALSA device) the program warns
// and plays the span silently on its own clock, to the end, as with -nosound.
TEST(Program, NoSoundDevicePlaysSilentlyAndKeepsTime) {
    const support::TempDir folder;
    const std::string noAlsa = folder.path("empty.conf");
    std::ofstream{noAlsa};
    const struct {
        const char* what;
        Environment environment;
    } cases[] = {
        {"no such driver", {{"SDL_AUDIODRIVER", "nosuchdriver"}}},
        {"no server, no ALSA device",
         {{"SDL_AUDIODRIVER", std::nullopt}, {"PULSE_SERVER", "unix:/nonexistent"}, {"ALSA_CONFIG_PATH", noAlsa}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        Program program({"-nf", "-w", "160", "-h", "90", "-from", "30", "-to", "31.5"}, c.environment);
        EXPECT_EQ(describe(program.waitFor(60s)), "exit 0") << program.err();
        EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
        const std::string err = program.err();
        EXPECT_NE(err.find("Warning: Unable to open audio : "), std::string::npos) << err;
        EXPECT_NE(err.find("; the demo plays without sound\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("Error"), std::string::npos) << err;
    }
}

TEST(Program, WindowOfTheRequestedSizeEndsOnSigterm) {
    support::XDisplay display;
    ASSERT_TRUE(display) << "needs an X server (run under xvfb-run)";
    Program program({"-nf", "-nosound", "-w", "320", "-h", "200"});
    const auto window = display.findWindow("ql-01", program.pid(), 60s);
    ASSERT_TRUE(window) << describe(program.waitFor(0ms)) << "\n" << program.err();
    EXPECT_EQ(display.size(*window), (std::pair<int, int>{320, 200}));
    program.signal(SIGTERM);
    EXPECT_EQ(describe(program.waitFor(60s)), "exit 0");
    EXPECT_EQ(program.err(), "");
    EXPECT_EQ(program.out(), "");
}

TEST(Program, EscapeEndsTheRunOnReleaseNotOnPress) {
    support::XDisplay display;
    ASSERT_TRUE(display) << "needs an X server (run under xvfb-run)";
    // A capture reads the keyboard between frames as the real-time loop does, and the frames it
    // writes show that events after the press have been read: a program still loading would
    // pass a mere wait.
    const support::TempDir folder;
    const std::string frames = folder.path("frames");
    auto written = [&] {
        int count = 0;
        std::error_code error;
        for (const auto& pending : pendingCapture(frames))
            for (auto it = std::filesystem::directory_iterator(pending, error);
                 !error && it != std::filesystem::directory_iterator(); it.increment(error))
                ++count;
        return count;
    };
    auto waitForFrames = [&](int count) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (written() < count && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
        return written();
    };
    Program program({"-nf", "-nosound", "-w", "160", "-h", "90", "-capture", frames});
    const auto window = display.findWindow("ql-01", program.pid(), 60s);
    ASSERT_TRUE(window) << describe(program.waitFor(0ms)) << "\n" << program.err();
    ASSERT_GE(waitForFrames(1), 1) << program.err();
    display.sendKey(*window, XK_Escape, true);
    const int afterPress = written();
    EXPECT_GE(waitForFrames(afterPress + 5), afterPress + 5) << describe(program.waitFor(0ms));
    EXPECT_EQ(describe(program.waitFor(0ms)), "still running");
    display.sendKey(*window, XK_Escape, false);
    EXPECT_EQ(describe(program.waitFor(60s)), "exit 0");
    EXPECT_EQ(program.out(), "");
}

// A long capture stopped by a signal sent to it alone or, as a terminal's Ctrl-C or its closing
// (SIGHUP), to it and the video encoder it started: what it wrote up to then is complete and in
// place, frames and sound alike.
TEST(Program, CaptureStoppedByASignalLeavesCompleteFiles) {
    namespace fs = std::filesystem;
    support::XDisplay display;
    ASSERT_TRUE(display) << "needs an X server (run under xvfb-run)";
    const bool ffmpeg = std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
    // clang-format off
    const struct {
        int signal;
        bool group;
        const char* target;
    } cases[] = {
        {SIGINT, false, "frames"},
        {SIGTERM, true, "frames"},
        {SIGHUP, false, "frames"},
        {SIGINT, true, "demo.mp4"},
        {SIGHUP, true, "demo.mp4"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.group ? " to the group" : "") << ", "
                                        << c.target);
        const bool video = fs::path(c.target).extension() == ".mp4";
        if (video && !ffmpeg) continue;
        const support::TempDir folder;
        const fs::path target = folder.folder() / c.target;
        Program program({"-nf", "-w", "160", "-h", "90", "-capture", target.string()});
        // Some frames in: the PNG files, or the encoder's output growing, beside the target.
        auto started = [&] {
            std::error_code error;
            for (const fs::path& pending : pendingCapture(target))
                if (video ? fs::file_size(pending, error) > 4000 && !error : fs::exists(pending / "frame000020.png"))
                    return true;
            return false;
        };
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (!started() && std::chrono::steady_clock::now() < limit && !program.waitFor(0ms))
            std::this_thread::sleep_for(20ms);
        if (c.group)
            program.signalGroup(c.signal);
        else
            program.signal(c.signal);
        ASSERT_EQ(describe(program.waitFor(60s)), "exit 0") << program.err();
        EXPECT_EQ(pendingCapture(target), std::vector<fs::path>{}) << "every file moved into place";
        const std::string err = program.err();
        const std::string said = "Capture stopped at frame ";
        const std::size_t at = err.find(said);
        ASSERT_NE(at, std::string::npos) << err;
        long long stoppedAt = -1, frames = -1;
        ASSERT_EQ(std::sscanf(err.c_str() + at + said.size(), "%lld (%*f s): %lld", &stoppedAt, &frames), 2) << err;
        EXPECT_EQ(frames, stoppedAt) << "a capture from the start writes every frame before the stop";
        EXPECT_GT(frames, 0);
        if (!video) {
            // Every frame before the stop, each a whole PNG file, and none after it.
            for (long long n = 0; n <= frames; ++n) {
                char name[32];
                std::snprintf(name, sizeof name, "frame%06lld.png", n);
                const std::string png = readFile((target / name).string());
                if (n == frames) {
                    EXPECT_TRUE(png.empty()) << name;
                    break;
                }
                ASSERT_GT(png.size(), 12u) << name;
                EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << name;
            }
            // The sound of exactly those frames (735 sound frames of 4 bytes a picture frame),
            // with a header that says so.
            const std::string wav = readFile((target / "sound.wav").string());
            ASSERT_EQ(wav.size(), 44 + static_cast<size_t>(frames) * 735 * 4) << err;
            std::uint32_t dataBytes = 0;
            std::memcpy(&dataBytes, wav.data() + 40, 4);
            EXPECT_EQ(dataBytes, wav.size() - 44);
        } else {
            // A video with its sound that plays to its end, as long as the frames written.
            const std::string probe = "ffprobe -v error -show_entries stream=codec_type:format=duration -of csv=p=0 '" +
                                      target.string() + "' 2>&1";
            std::string streams;
            if (std::FILE* pipe = popen(probe.c_str(), "r")) {
                char line[256];
                while (std::fgets(line, sizeof line, pipe)) streams += line;
                pclose(pipe);
            }
            EXPECT_NE(streams.find("video"), std::string::npos) << streams;
            EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
            const double seconds = std::atof(streams.substr(streams.rfind('\n', streams.size() - 2) + 1).c_str());
            EXPECT_NEAR(seconds, frames / 60.0, 0.1) << streams;
            const std::string decode = "ffmpeg -v error -i '" + target.string() + "' -f null - 2>&1";
            EXPECT_EQ(std::system(decode.c_str()), 0);
        }
    }
}

TEST(Program, WindowFailureIsReportedAsAnError) {
    support::XDisplay display;
    ASSERT_TRUE(display) << "needs an X server (run under xvfb-run)";
    Program program({"-nf", "-nosound", "-w", "-5", "-h", "200"});
    EXPECT_EQ(describe(program.waitFor(60s)), "exit 1");
    EXPECT_EQ(program.err().rfind("Error: Unable to create screen surface : ", 0), 0u) << program.err();
}

}  // namespace
