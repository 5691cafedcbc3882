// The demo makers' keys on the built program: it runs in a real window on an X server of its
// own, receives real key events (xdotool, through the XTEST extension, as a keyboard would
// send them) and is watched through screenshots of that server's screen. Space freezes and
// resumes the picture, Home goes back to the opening, T shows the overlay, and F5 reloads an
// edited shader while a broken one leaves the running program in place.
#include <gtest/gtest.h>

#include <IL/il.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/childprocess.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int WIDTH = 320;
constexpr int HEIGHT = 180;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window's pixels, rows from the top.
struct Shot {
    std::vector<unsigned char> rgb;
    double mean(int channel, int x0 = 0, int y0 = 0, int x1 = WIDTH, int y1 = HEIGHT) const {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += rgb[(static_cast<size_t>(y) * WIDTH + x) * 3 + channel];
        return sum / ((x1 - x0) * (y1 - y0));
    }
    // Mean of the largest channel difference over a region.
    double difference(const Shot& other, int x0 = 0, int y0 = 0, int x1 = WIDTH, int y1 = HEIGHT) const {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int largest = 0;
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (static_cast<size_t>(y) * WIDTH + x) * 3 + c;
                    largest = std::max(largest, std::abs(int(rgb[i]) - int(other.rgb[i])));
                }
                sum += largest;
            }
        return sum / ((x1 - x0) * (y1 - y0));
    }
    bool orange() const { return mean(0) > 8 && mean(0) > 2 * mean(2); }
    // The orange scene covers the whole picture; the loading screen, orange too, leaves black
    // bars beside its 4:3 picture.
    bool orangeScene() const { return orange() && mean(0, 0, 0, 20, HEIGHT) > 3; }
    bool blue() const { return mean(2) > 8 && mean(2) > 2 * mean(0); }
    // The opening's paper page.
    bool paper() const { return mean(0) > 150 && mean(1) > 150; }
};

// A PNG written by the program's capture, rows from the top.
Shot readPng(const fs::path& file) {
    static const bool initialised = [] {
        ilInit();
        return true;
    }();
    (void)initialised;
    Shot s;
    ILuint image = ilGenImage();
    ilBindImage(image);
    if (ilLoadImage(file.c_str()) && ilGetInteger(IL_IMAGE_WIDTH) == WIDTH && ilGetInteger(IL_IMAGE_HEIGHT) == HEIGHT) {
        s.rgb.resize(static_cast<size_t>(WIDTH) * HEIGHT * 3);
        ilCopyPixels(0, 0, 0, WIDTH, HEIGHT, 1, IL_RGB, IL_UNSIGNED_BYTE, s.rgb.data());
    }
    ilDeleteImage(image);
    while (ilGetError() != IL_NO_ERROR) {}
    return s;
}

// An X server of its own, so that nothing else on a shared server takes the keys or covers the
// window. The program's window opens at its top left corner (there is no window manager).
class Screen {
public:
    Screen() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 3);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x360x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start");
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
        if (display_ == nullptr) throw std::runtime_error("cannot open " + name_);
    }
    ~Screen() {
        if (display_ != nullptr) XCloseDisplay(display_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    const std::string& name() const { return name_; }

    Shot shot() const {
        Shot s;
        s.rgb.resize(static_cast<size_t>(WIDTH) * HEIGHT * 3);
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap);
        if (image == nullptr) return s;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                unsigned char* out = &s.rgb[(static_cast<size_t>(y) * WIDTH + x) * 3];
                out[0] = static_cast<unsigned char>((p & image->red_mask) >> 16);
                out[1] = static_cast<unsigned char>((p & image->green_mask) >> 8);
                out[2] = static_cast<unsigned char>(p & image->blue_mask);
            }
        XDestroyImage(image);
        return s;
    }

    // Waits up to `limit` for a screenshot that satisfies `wanted`.
    std::optional<Shot> waitFor(const std::function<bool(const Shot&)>& wanted, std::chrono::seconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            Shot s = shot();
            if (wanted(s)) return s;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    // Presses and releases a key (an X keysym name) with the pointer over the window.
    void key(const std::string& name) const {
        const std::string command = "DISPLAY=" + name_ + " xdotool mousemove 20 20 key " + name;
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "xdotool failed: " << command;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
    ::Display* display_ = nullptr;
};

// The program on that screen, with its output in files.
class Program {
public:
    Program(const Screen& screen, const fs::path& executable, const std::vector<std::string>& words)
        : process_({.program = executable.string(),
                    .args = words,
                    .env = {{"DISPLAY", screen.name()}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}},
                    .out = out_.path("out"),
                    .err = out_.path("err")}) {}

    // "exit N", or "running" if it has not ended within `limit`.
    std::string waitForExit(std::chrono::seconds limit) {
        const int status = process_.wait(limit);
        if (!process_.ended()) return "running";
        return status >= 0 ? "exit " + std::to_string(status) : "killed";
    }
    std::string err() const { return process_.err(); }

private:
    support::TempDir out_;
    support::ChildProcess process_;
};

const fs::path BUILT = fs::path(QL_BINARY_DIR) / "ql01";

TEST(Keys, SpaceFreezesAndResumesHomeGoesToTheOpeningTShowsTheOverlay) {
    Screen screen;
    Program program(screen, BUILT, {"-nf", "-w", std::to_string(WIDTH), "-h", std::to_string(HEIGHT), "-from", "44"});
    ASSERT_TRUE(screen.waitFor([](const Shot& s) { return s.orangeScene(); }, 120s))
        << "the orange scene at 44 s never showed\n"
        << program.err();

    screen.key("space");
    std::this_thread::sleep_for(500ms);
    const Shot paused = screen.shot();
    std::this_thread::sleep_for(800ms);
    const Shot stillPaused = screen.shot();
    EXPECT_TRUE(paused.orange());
    EXPECT_EQ(0, paused.difference(stillPaused)) << "a paused demo shows the same moment";

    screen.key("space");
    EXPECT_TRUE(screen.waitFor([&](const Shot& s) { return s.difference(stillPaused) > 0.5; }, 10s))
        << "the picture moves on once resumed";

    screen.key("Home");
    const auto opening = screen.waitFor([](const Shot& s) { return s.paper(); }, 20s);
    EXPECT_TRUE(opening) << "Home goes back to the opening's page";

    // The overlay over a paused picture changes its top left corner and nothing else.
    screen.key("space");
    std::this_thread::sleep_for(500ms);
    const Shot plain = screen.shot();
    screen.key("t");
    const auto overlaid = screen.waitFor([&](const Shot& s) { return s.difference(plain, 0, 0, 100, 30) > 20; }, 10s);
    ASSERT_TRUE(overlaid) << "T shows the overlay in the top left corner";
    EXPECT_EQ(0, overlaid->difference(plain, 0, HEIGHT / 2, WIDTH, HEIGHT));
    EXPECT_EQ(0, overlaid->difference(plain, WIDTH / 2, 0, WIDTH, HEIGHT));

    screen.key("Escape");
    EXPECT_EQ("exit 0", program.waitForExit(30s));
    EXPECT_EQ("", program.err());
}

TEST(Keys, SeekShowsTheFrameACaptureShowsAtThatTime) {
    // Page Up from 44 s goes to the orange scene's start, 432 / 11 s: the frame at or after it,
    // 2357 at 60 frames a second, with the effects and the music's level brought forward to it.
    const support::TempDir folder;
    const fs::path frames = folder.folder() / "frames";
    {
        Screen screen;
        Program capture(screen, BUILT,
                        {"-nf", "-w", std::to_string(WIDTH), "-h", std::to_string(HEIGHT), "-from", "39.28", "-to",
                         "39.29", "-capture", frames.string()});
        ASSERT_EQ("exit 0", capture.waitForExit(300s)) << capture.err();
    }
    const Shot captured = readPng(frames / "frame002357.png");
    ASSERT_FALSE(captured.rgb.empty()) << "no captured frame 2357";
    ASSERT_TRUE(captured.orange());

    Screen screen;
    Program program(screen, BUILT, {"-nf", "-w", std::to_string(WIDTH), "-h", std::to_string(HEIGHT), "-from", "44"});
    ASSERT_TRUE(screen.waitFor([](const Shot& s) { return s.orangeScene(); }, 120s)) << program.err();
    screen.key("space");
    std::this_thread::sleep_for(500ms);
    const Shot paused = screen.shot();
    screen.key("Prior");
    const auto seeked = screen.waitFor([&](const Shot& s) { return s.difference(paused) > 1; }, 30s);
    ASSERT_TRUE(seeked) << "Page Up changed nothing";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(0, screen.shot().difference(captured)) << "the seek's frame is the captured one";

    screen.key("Escape");
    EXPECT_EQ("exit 0", program.waitForExit(30s));
}

// A copy of the program in `home` with shaders of its own: the edits must not reach other tests.
void copyProgramWithItsOwnShaders(const fs::path& home) {
    fs::copy_file(BUILT, home / "ql01");
    fs::create_directories(home / "data");
    for (const auto& entry : fs::directory_iterator(fs::path(QL_BINARY_DIR) / "data")) {
        if (entry.path().filename() == "shaders")
            fs::copy(entry.path(), home / "data" / "shaders", fs::copy_options::recursive);
        else
            fs::create_directory_symlink(entry.path(), home / "data" / entry.path().filename());
    }
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(Keys, F5ReloadsAnEditedShaderAndKeepsTheRunningOneWhenTheEditDoesNotCompile) {
    const support::TempDir folder;
    const fs::path& home = folder.folder();
    copyProgramWithItsOwnShaders(home);
    const fs::path shader = home / "data/shaders/orange_pixel.glsl";
    const std::string original = readFile(shader);
    const std::string last = "gl_FragColor = vec4(c, 1.0);";
    const size_t at = original.find(last);
    ASSERT_NE(std::string::npos, at) << "the orange scene's last line has changed: update this test";
    const int line = 1 + static_cast<int>(std::count(original.begin(), original.begin() + at, '\n'));
    auto edit = [&](const std::string& replacement) {
        std::ofstream(shader) << original.substr(0, at) + replacement + original.substr(at + last.size());
    };

    {
        Screen screen;
        Program program(screen, home / "ql01",
                        {"-nf", "-nosound", "-w", std::to_string(WIDTH), "-h", std::to_string(HEIGHT), "-from", "44"});
        ASSERT_TRUE(screen.waitFor([](const Shot& s) { return s.orangeScene(); }, 120s)) << program.err();
        screen.key("space");
        std::this_thread::sleep_for(500ms);
        const Shot before = screen.shot();

        edit("gl_FragColor = vec4(c, 1.0) * undeclaredTint;");
        screen.key("F5");
        const std::string where = "data/shaders/orange_pixel.glsl:" + std::to_string(line) + ": error";
        for (int i = 0; i < 100 && program.err().find(where) == std::string::npos; ++i)
            std::this_thread::sleep_for(100ms);
        EXPECT_NE(std::string::npos, program.err().find(where)) << program.err();
        EXPECT_EQ("running", program.waitForExit(1s));
        // The fault stays in the top left corner, the overlay hidden or not.
        const Shot faulty = screen.shot();
        EXPECT_EQ(0, before.difference(faulty, 0, HEIGHT / 2, WIDTH, HEIGHT)) << "the running program draws on";
        EXPECT_GT(before.difference(faulty, 0, 0, WIDTH / 2, 12), 5) << "the fault is shown";

        edit("gl_FragColor = vec4(c.bgr, 1.0);");
        screen.key("F5");
        // F5 compiles every program again: a sanitizer build on a loaded machine takes its time.
        EXPECT_TRUE(screen.waitFor([](const Shot& s) { return s.blue(); }, 120s)) << "the edit shows after F5";

        screen.key("Escape");
        EXPECT_EQ("exit 0", program.waitForExit(30s));
    }
}

// The edits of a maker live-coding the orange scene over the README's loop, none of which may end
// the run: a uniform the code sets renamed in the shader (seek, loop return, F5), then a text
// that does not compile (loop returns), then the file put back (F5).
TEST(Keys, ShaderEditsOverALoopNeverEndTheRun) {
    const support::TempDir folder;
    const fs::path& home = folder.folder();
    copyProgramWithItsOwnShaders(home);
    const fs::path shader = home / "data/shaders/orange_pixel.glsl";
    const std::string original = readFile(shader);
    const std::string declaration = "uniform float env;";
    const size_t at = original.find(declaration);
    ASSERT_NE(std::string::npos, at) << "the orange scene's pulse has changed: update this test";
    const int line = 1 + static_cast<int>(std::count(original.begin(), original.begin() + at, '\n'));
    auto edit = [&](const std::string& replacement) {
        std::ofstream(shader) << original.substr(0, at) + replacement + original.substr(at + declaration.size());
    };
    const std::string warning =
        "Warning: no uniform \"env\" in data/shaders/orange_vertex.glsl + "
        "data/shaders/orange_pixel.glsl: its value goes nowhere";
    const std::string fault = "Cannot seek: data/shaders/orange_pixel.glsl:" + std::to_string(line) + ": error";

    Screen screen;
    Program program(screen, home / "ql01",
                    {"-nf", "-nosound", "-w", std::to_string(WIDTH), "-h", std::to_string(HEIGHT), "-from", "44", "-to",
                     "48", "-loop"});
    ASSERT_TRUE(screen.waitFor([](const Shot& s) { return s.orangeScene(); }, 120s)) << program.err();
    auto waitForErr = [&](const std::string& part, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (program.err().find(part) == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(100ms);
        return program.err().find(part) != std::string::npos;
    };

    // The music's pulse renamed, so that the code sets a uniform the shader lacks and the shader
    // has one the file put back lacks: the seek builds the effect from the edited file.
    edit("uniform float env_gone;\n#define env env_gone");
    screen.key("Left");
    EXPECT_TRUE(waitForErr(warning, 60s)) << program.err();
    EXPECT_EQ("running", program.waitForExit(1s)) << program.err();
    // A loop's return builds it again; the warning is not repeated.
    std::this_thread::sleep_for(7s);
    EXPECT_EQ("running", program.waitForExit(1s)) << program.err();
    EXPECT_EQ(1u, occurrences(program.err(), warning)) << program.err();
    // F5 takes the text without the uniform.
    screen.key("F5");
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(std::string::npos, program.err().find("Not found uniform")) << program.err();
    EXPECT_EQ("running", program.waitForExit(1s)) << program.err();

    // A text that does not compile: the loop's returns tell it once, as file:line, and play on.
    edit("uniform float env; float broken = undeclaredName;");
    EXPECT_TRUE(waitForErr(fault, 60s)) << program.err();
    std::this_thread::sleep_for(6s);
    EXPECT_EQ(1u, occurrences(program.err(), "Cannot seek:")) << program.err();
    EXPECT_EQ(std::string::npos, program.err().find("0:" + std::to_string(line) + "(")) << "GL's raw log";
    const Shot playing = screen.shot();
    EXPECT_TRUE(
        screen.waitFor([&](const Shot& s) { return s.difference(playing, 0, HEIGHT / 2, WIDTH, HEIGHT) > 1; }, 10s))
        << "the picture moves on";
    EXPECT_TRUE(screen.shot().orange()) << "the orange scene loops on";

    // Shown with the overlay hidden until the file is put back and F5 pressed.
    screen.key("space");
    std::this_thread::sleep_for(500ms);
    const Shot faulty = screen.shot();
    edit(declaration);
    screen.key("F5");
    EXPECT_TRUE(screen.waitFor([&](const Shot& s) { return s.difference(faulty, 0, 0, WIDTH / 2, 12) > 5; }, 60s))
        << "the fault leaves the screen";
    EXPECT_EQ("running", program.waitForExit(1s)) << program.err();
    EXPECT_EQ(1u, occurrences(program.err(), "Cannot seek:")) << program.err();
    EXPECT_EQ(std::string::npos, program.err().find("Cannot reload:")) << program.err();
    EXPECT_EQ(std::string::npos, program.err().find("Not found uniform")) << program.err();

    screen.key("Escape");
    EXPECT_EQ("exit 0", program.waitForExit(30s));
}

}  // namespace
