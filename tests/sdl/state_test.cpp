// The process-wide SDL state, the key table and the joystick axis scale against real SDL.
#include "sdl/joystick.h"
#include "sdl/keyboard.h"
#include "sdl/state.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SDL, InitialisesTimerVideoAndJoystickOnce) {
    sdl::SDL& sdl = sdl::SDL::instance();
    EXPECT_EQ(&sdl, &sdl::SDL::instance());
    const Uint32 wanted = SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
    // Masking with the wanted flags keeps other running subsystems from affecting the result.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING) & wanted, wanted);
    EXPECT_EQ(sdl.joystickCount(), SDL_NumJoysticks());
    EXPECT_EQ(sdl.keyName(SDLK_ESCAPE), "escape");
}

TEST(SDL, AudioSubsystemStartsOnRequestAndStops) {
    sdl::SDL& sdl = sdl::SDL::instance();
    // Audio must be off at the start, or the checks after the first request would prove nothing.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    sdl.initSubsystem(SDL_INIT_AUDIO);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    sdl.initSubsystem(SDL_INIT_AUDIO);  // already running: nothing to do
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // One stop is enough after two requests, so requests are not counted.
    sdl.quitSubsystem(SDL_INIT_AUDIO);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(SDL, AbsentJoysticksAreErrors) {
    sdl::SDL& sdl = sdl::SDL::instance();
    // Indices end at the count minus one, so the count itself is the first invalid index.
    EXPECT_THROW(sdl.joystick(sdl.joystickCount()), sdl::SDLError);
    EXPECT_THROW(sdl.joystick(-1), sdl::SDLError);
    EXPECT_THROW(sdl::SDLJoystick{SDL_NumJoysticks()}, sdl::SDLError);
}

TEST(SDLKeyboard, PressAndReleaseWithinTheTableOnly) {
    sdl::SDLKeyboard keyboard;
    // The lowest and highest valid keys, with one in between.
    for (int key : {0, static_cast<int>(SDLK_ESCAPE), SDLK_LAST - 1}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(keyboard.isDown(key));
        keyboard.press(key);
        EXPECT_TRUE(keyboard.isDown(key));
        keyboard.release(key);
        EXPECT_FALSE(keyboard.isDown(key));
    }
    // Keys just outside either end and far beyond it: a press is ignored without an error, and the
    // key reads as up.
    for (int key : {-1, static_cast<int>(SDLK_LAST), 100000}) {
        SCOPED_TRACE(key);
        keyboard.press(key);
        EXPECT_FALSE(keyboard.isDown(key));
    }
}

TEST(SDLJoystick, AxisValueScalesSigned16BitToPlusMinusOne) {
    const struct {
        Sint16 raw;
        float expected;
    } cases[] = {
        {32767, 1.0f},
        {0, 0.0f},
        {-32767, -1.0f},
        {-32768, static_cast<float>(-32768 / 32767.0)},
        {16384, static_cast<float>(16384 / 32767.0)},
    };
    for (const auto& c : cases) {
        // Exact equality works because the expected values are computed in double and then
        // narrowed to float; 16384 gives about 0.500015.
        EXPECT_EQ(sdl::SDLJoystick::axisValue(c.raw), c.expected) << c.raw;
    }
    // The divisor is 32767, so the lowest raw value lands slightly below -1, at about -1.00003,
    // and is not clamped.
    EXPECT_LT(sdl::SDLJoystick::axisValue(-32768), -1.0f);
}

}  // namespace
