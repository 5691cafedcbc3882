// The application base against real SDL and Mesa under an X server: window and context set-up,
// event dispatch into the hooks, and the order of the main loop.
#include <GL/glew.h>

#include "sdl/app.h"
#include "recordingapp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

using support::drain;
using support::push;
using support::RecordingApp;

namespace {

// SDL keeps the first window's GL context, with its visual and viewport, across later mode
// changes, so a case about a new window's properties runs in a fresh copy of this program.
// `check` returns a description of what differs, empty when all is well.
template <typename Check>
void inFreshProcess(Check check) {
    // The threadsafe style starts the program anew and runs this test again up to the chosen
    // EXPECT_EXIT, where plain forking would copy a parent that may already hold an SDL window. In
    // the child, the earlier cases of a loop are passed over without running their check.
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // A failed EXPECT in the child would not count in the parent, so the result travels as the
    // exit code: 0 for an empty description, 1 otherwise. The text goes to stderr, which
    // GoogleTest prints when the exit code is wrong; the empty pattern accepts any output. _Exit
    // leaves without running static destructors or atexit handlers.
    EXPECT_EXIT(
        {
            const std::string differences = check();
            std::fputs(differences.c_str(), stderr);
            std::_Exit(differences.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Adds one line per mismatch and carries on, so a single child run reports every difference. Both
// arguments are evaluated again when they differ, so they should have no side effects.
#define QL_COMPARE(out, actual, expected)                                            \
    if ((actual) != (expected)) {                                                    \
        out << #actual << " is " << (actual) << ", expected " << (expected) << "\n"; \
    }

TEST(SDLApp, OpensTheWindowAtTheRequestedOrDesktopSize) {
    const struct {
        int width, height;
        bool desktopW, desktopH;  // expect the desktop's width / height
    } cases[] = {
        {640, 360, false, false},
        {-1, -1, true, true},
        {320, -1, false, true},
        {0, 200, true, false},  // SDL reads 0 as the desktop size; the app reports what it made
    };
    // Each axis is resolved by itself: 320 x -1 expects 320 by the desktop's height, and 0 x 200
    // the desktop's width by 200.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        inFreshProcess([&c] {
            std::ostringstream out;
            sdl::SDL& sdl = sdl::SDL::instance();
            const int expectedW = c.desktopW ? sdl.desktopWidth() : c.width;
            const int expectedH = c.desktopH ? sdl.desktopHeight() : c.height;
            RecordingApp app(c.width, c.height);
            QL_COMPARE(out, app.width(), expectedW);
            QL_COMPARE(out, app.height(), expectedH);
            QL_COMPARE(out, app.screen()->w, expectedW);
            QL_COMPARE(out, app.screen()->h, expectedH);
            // GL fills in x, y, width and height, so the size is at indices 2 and 3.
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            QL_COMPARE(out, viewport[2], expectedW);
            QL_COMPARE(out, viewport[3], expectedH);
            return out.str();
        });
    }
}

TEST(SDLApp, DesktopSizeIsNotTakenFromAnEarlierWindow) {
    // Once a window exists SDL reports its size as the "current" one.
    sdl::SDL& sdl = sdl::SDL::instance();
    // The desktop must be larger than the small window on both axes. If they were equal, a size
    // wrongly taken from that window would pass the checks below.
    ASSERT_GT(sdl.desktopWidth(), 640);
    ASSERT_GT(sdl.desktopHeight(), 360);
    { RecordingApp small(640, 360); }
    // The small window's application is already destroyed here, but SDL's idea of the current size
    // may still be 640 x 360. The expected values come from the desktop size that the shared state
    // reports.
    RecordingApp app(-1, -1);
    EXPECT_EQ(app.width(), sdl.desktopWidth());
    EXPECT_EQ(app.height(), sdl.desktopHeight());
    EXPECT_EQ(app.screen()->w, sdl.desktopWidth());
}

TEST(SDLApp, RefusesWindowsItCannotMake) {
    const struct {
        const char* what;
        int width, height;
        sdl::GLVersion version;
        const char* messageStart;
    } cases[] = {
        {"negative width", -5, 200, {2, 0}, "Unable to create screen surface : "},
        {"unknown OpenGL version", 320, 200, {99, 0}, "OpenGL 99.0 is not available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // The constructor itself must throw; reaching the next line means that a window was
            // made after all.
            RecordingApp app(c.width, c.height, sdl::FSAA::None, 0, c.version);
            ADD_FAILURE() << "no SDLError";
        } catch (const sdl::SDLError& e) {
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means "begins with". Only the start is compared, since what follows may be SDL's
            // own wording; the whole message is shown on failure.
            EXPECT_EQ(std::string(e.what()).rfind(c.messageStart, 0), 0u) << e.what();
        }
    }
}

TEST(SDLApp, MultisamplingFollowsTheFsaaLevel) {
    const struct {
        sdl::FSAA level;
        int sampleBuffers, samples;
        bool enabled;
    } cases[] = {
        {sdl::FSAA::None, 0, 0, false},
        {sdl::FSAA::X2, 1, 2, true},
        {sdl::FSAA::X4, 1, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(c.level));
        inFreshProcess([&c] {
            std::ostringstream out;
            RecordingApp app(320, 200, c.level);
            // Neither count can be -1, so a query that writes nothing shows up as a difference
            // even where 0 is expected.
            GLint buffers = -1;
            GLint samples = -1;
            glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
            glGetIntegerv(GL_SAMPLES, &samples);
            QL_COMPARE(out, buffers, c.sampleBuffers);
            // GLX hands out the smallest visual with at least the samples asked for.
            QL_COMPARE(out, samples >= c.samples, true);
            // With level None the check above accepts any count from 0 up; this one requires
            // exactly none. For X2, a visual with 4 samples satisfies both.
            QL_COMPARE(out, samples > 0, c.samples > 0);
            // GL starts with GL_MULTISAMPLE enabled, so the None case also needs it to have been
            // switched off.
            QL_COMPARE(out, glIsEnabled(GL_MULTISAMPLE) == GL_TRUE, c.enabled);
            return out.str();
        });
    }
    // The higher levels are checked only as numbers, without a window, so the driver need not
    // offer such visuals.
    EXPECT_EQ(sdl::fsaaSamples(sdl::FSAA::X16), 16);
    EXPECT_EQ(sdl::fsaaSamples(sdl::FSAA::X8), 8);
}

TEST(SDLApp, ResizeEventUpdatesTheSizeWithoutRecreatingTheWindow) {
    RecordingApp app(640, 360);
    drain(app);
    SDL_Event event{};
    event.type = SDL_VIDEORESIZE;
    event.resize.w = 800;
    event.resize.h = 500;
    push(event);
    app.processEvents();
    EXPECT_EQ(app.width(), 800);
    EXPECT_EQ(app.height(), 500);
    ASSERT_FALSE(app.resizes.empty());
    EXPECT_EQ(app.resizes.front(), (std::pair<int, int>{800, 500}));
    // The application's size is now 800 x 500 while SDL's surface is the same object, still at 640
    // x 360. A new SDL_SetVideoMode call could replace the surface and lose the GL context.
    EXPECT_EQ(SDL_GetVideoSurface(), app.screen());
    EXPECT_EQ(app.screen()->w, 640);
    EXPECT_EQ(app.screen()->h, 360);
}

TEST(SDLApp, KeyEventsUpdateTheKeyboardAndReachTheHooks) {
    RecordingApp app;
    drain(app);
    sdl::SDLKeyboard& keyboard = app.sdl().keyboard();
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_a;
    event.key.keysym.mod = KMOD_LSHIFT;
    event.key.keysym.unicode = 'A';
    push(event);
    app.processEvents();
    ASSERT_EQ(app.keysDown.size(), 1u);
    EXPECT_EQ(app.keysDown[0].key, SDLK_a);
    EXPECT_EQ(app.keysDown[0].mod, KMOD_LSHIFT);
    EXPECT_EQ(app.keysDown[0].unicode, 'A');
    EXPECT_TRUE(keyboard.isDown(SDLK_a));
    EXPECT_TRUE(app.keysUp.empty());

    // The event is reused, so keysym.sym is still SDLK_a; only the type, state, modifiers and
    // character change.
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.mod = KMOD_NONE;
    event.key.keysym.unicode = 0;
    push(event);
    app.processEvents();
    ASSERT_EQ(app.keysUp.size(), 1u);
    EXPECT_EQ(app.keysUp[0].key, SDLK_a);
    EXPECT_EQ(app.keysUp[0].mod, KMOD_NONE);
    EXPECT_FALSE(keyboard.isDown(SDLK_a));
}

TEST(SDLApp, MouseMotionReportsDifferencesToThePreviousPosition) {
    RecordingApp app(640, 360);
    drain(app);
    // The second position gives the expected differences: 13 - 10 = 3 and 8 - 10 = -2. The
    // relative motion of 100 set below would show up at once if it were passed on.
    for (auto [x, y] : {std::pair<Uint16, Uint16>{10, 10}, {13, 8}}) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = 100;  // SDL's own relative motion is not what the hook reports
        event.motion.yrel = 100;
        push(event);
    }
    app.processEvents();
    ASSERT_GE(app.moves.size(), 2u);
    // The first move's differences are left unchecked, because they depend on where the pointer
    // was before the test.
    EXPECT_EQ(app.moves[0].x, 10);
    EXPECT_EQ(app.moves[0].y, 10);
    EXPECT_EQ(app.moves[1].x, 13);
    EXPECT_EQ(app.moves[1].y, 8);
    EXPECT_EQ(app.moves[1].dx, 3);
    EXPECT_EQ(app.moves[1].dy, -2);
    // The X server may add motion of its own after ours; the position is the last one reported.
    EXPECT_EQ(app.mousePosition(), (std::pair<int, int>{app.moves.back().x, app.moves.back().y}));
}

TEST(SDLApp, MouseButtonsReachTheHooks) {
    RecordingApp app;
    drain(app);
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.state = SDL_PRESSED;
    push(event);
    // Reusing the event is fine because push takes it by value and SDL copies it into its queue.
    // The release is of another button than the press, so a mix-up of the two hooks would be
    // noticed. SDL 1.2 reports the wheel as button events.
    event.type = SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_WHEELUP;
    event.button.state = SDL_RELEASED;
    push(event);
    app.processEvents();
    EXPECT_EQ(app.buttonsDown, std::vector<int>{SDL_BUTTON_RIGHT});
    EXPECT_EQ(app.buttonsUp, std::vector<int>{SDL_BUTTON_WHEELUP});
}

TEST(SDLApp, JoystickEventsForAbsentDevicesAreIgnored) {
    RecordingApp app;
    drain(app);
    const int count = app.sdl().joystickCount();
    SDL_Event event{};
    event.type = SDL_JOYAXISMOTION;
    // Valid indices run from 0 to count - 1, so count is the first absent device, and this also
    // holds with no joystick attached.
    event.jaxis.which = static_cast<Uint8>(count);
    event.jaxis.axis = 0;
    event.jaxis.value = 32767;
    push(event);
    // SDL_Event is a union, so it is cleared to keep the axis fields from being read as button
    // fields.
    event = SDL_Event{};
    event.type = SDL_JOYBUTTONDOWN;
    event.jbutton.which = static_cast<Uint8>(count);
    event.jbutton.state = SDL_PRESSED;
    push(event);
    // A key behind them shows that the loop went on past the ignored events.
    event = SDL_Event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_a;
    push(event);
    app.processEvents();
    EXPECT_FALSE(app.finished());
    EXPECT_EQ(app.sdl().joystickCount(), count);
    ASSERT_EQ(app.keysDown.size(), 1u);
    EXPECT_EQ(app.keysDown[0].key, SDLK_a);
}

TEST(SDLApp, RunEndsBeforeTheNextUpdate) {
    // Each way of ending: a quit event (the window closed, or SIGTERM) and the application
    // finishing from its update. The frame whose update finished is still drawn.
    const struct {
        const char* how;
        void (*end)(RecordingApp&);
    } cases[] = {
        {"quit event",
         [](RecordingApp&) {
             // Queued from inside the third update, this is picked up only when the loop next
             // handles events, after that frame's draw.
             SDL_Event quit{};
             quit.type = SDL_QUIT;
             SDL_PushEvent(&quit);
         }},
        {"finish", [](RecordingApp& app) { app.endRun(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        RecordingApp app;
        app.onUpdate = [&c](RecordingApp& self) {
            // The update records its time before calling this hook, so a size of 3 means the third
            // update is running.
            if (self.updateTimes.size() == 3) {
                c.end(self);
            }
        };
        app.run();
        EXPECT_TRUE(app.finished());
        // Three of each: the third frame is drawn although the run was ended during its update,
        // and no fourth update starts.
        EXPECT_EQ(app.updateTimes.size(), 3u);
        EXPECT_EQ(app.drawTimes.size(), 3u);
    }
}

TEST(SDLApp, QuitEventBeforeTheFirstFrameRunsNoFrame) {
    RecordingApp app;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // The quit event is already queued, so events have to be handled before the first update for
    // these lists to stay empty.
    app.run();
    EXPECT_TRUE(app.updateTimes.empty());
    EXPECT_TRUE(app.drawTimes.empty());
    EXPECT_TRUE(app.fpsCalls.empty());
}

TEST(SDLApp, FixedRateHandsStepTimesToUpdateAndDrawAndPublishesTheRateOnce) {
    RecordingApp app(320, 200, sdl::FSAA::None, 50);
    for (int i = 0; i < 4; ++i) {
        app.frame(false);
    }
    ASSERT_EQ(app.updateTimes.size(), 4u);
    for (std::size_t n = 0; n < 4; ++n) {
        // At 50 frames per second a step is 1 / 50 = 0.02 s, so the four frames get 0.02, 0.04,
        // 0.06 and 0.08 whatever the real time spent. The comparison allows for rounding; the draw
        // time must equal the update time exactly.
        EXPECT_DOUBLE_EQ(app.updateTimes[n], (n + 1) * 0.02);
        EXPECT_FLOAT_EQ(app.updateDts[n], 0.02f);
        EXPECT_EQ(app.drawTimes[n], app.updateTimes[n]);
    }
    // A single entry after four frames: the fixed rate is announced once, not per frame.
    EXPECT_EQ(app.fpsCalls, std::vector<float>{50.0f});
    EXPECT_DOUBLE_EQ(app.fps(), 50.0);
}

TEST(SDLApp, VariableRateStartsWithOneThirtiethOfASecond) {
    RecordingApp app;
    app.frame(false);
    app.frame(false);
    ASSERT_EQ(app.updateDts.size(), 2u);
    // The default rate of 0 selects variable steps. The first frame has no predecessor to measure
    // from, hence the fixed 1/30 s.
    EXPECT_FLOAT_EQ(app.updateDts[0], 1.0f / 30.0f);
    // The second step is measured, so its length depends on the machine; it may be zero but must
    // not run backwards.
    EXPECT_GE(app.updateDts[1], 0.0f);
    EXPECT_GE(app.updateTimes[1], app.updateTimes[0]);
}

}  // namespace
