// Frame counters over a millisecond clock; see framecounter.h.
#include "util/framecounter.h"

#include <SDL.h>

namespace util {

namespace {

class SDLClock : public FrameCounter::Clock {
public:
    std::uint32_t ticksMs() override { return SDL_GetTicks(); }
    void delayMs(int ms) override { SDL_Delay(static_cast<Uint32>(ms)); }
};

// The sleep keeps this much of the frame for drawing and swapping.
constexpr double SLEEP_MARGIN_MS = 10.0;

}  // namespace

FrameCounter::Clock& FrameCounter::sdlClock() {
    static SDLClock clock;
    return clock;
}

FrameCounter::FrameCounter(Clock& clock) : clock_(clock), lastTicksMs_(clock.ticksMs()) {}

std::uint64_t FrameCounter::advanceClock() {
    const std::uint32_t ticks = clock_.ticksMs();
    // Unsigned subtraction stays right across the wrap of the 32-bit counter.
    const std::uint32_t step = ticks - lastTicksMs_;
    lastTicksMs_ = ticks;
    elapsedMs_ += step;
    return step;
}

VariableFrameCounter::VariableFrameCounter(double intervalSeconds, Clock& clock)
    : FrameCounter(clock), interval_(intervalSeconds) {}

bool VariableFrameCounter::tick() {
    ++framesSinceFps_;
    ++frameCount_;
    advanceClock();
    const std::uint64_t t = elapsedMs_;
    time_ = t * 0.001;
    const double sinceFps = (t - lastFpsMs_) * 0.001;
    if (first_) {
        dt_ = 1.0 / 30.0;
        first_ = false;
    } else {
        dt_ = (t - lastMs_) * 0.001;
    }
    lastMs_ = t;
    // A rate over no elapsed time would be infinite: wait for the clock to move. A NaN
    // interval never publishes.
    if (!(sinceFps >= interval_) || sinceFps <= 0.0) {
        return false;
    }
    fps_ = framesSinceFps_ / sinceFps;
    framesSinceFps_ = 0;
    lastFpsMs_ = t;
    return true;
}

FixedFrameCounter::FixedFrameCounter(double framesPerSecond, Clock& clock)
    : FrameCounter(clock), stepMs_(1000.0 / framesPerSecond) {
    fps_ = framesPerSecond;
    dt_ = 1.0 / framesPerSecond;
}

bool FixedFrameCounter::tick() {
    const bool wasFirst = first_;
    first_ = false;
    ++frameCount_;
    // A product rather than a running sum, so time does not drift over a long run.
    time_ = (frameCount_ + 1) * dt_;
    // Measured from the moment before the previous sleep, so that sleep counts against this frame.
    const double elapsedMs = static_cast<double>(advanceClock());
    const int sleepMs = static_cast<int>(stepMs_ - elapsedMs - SLEEP_MARGIN_MS);
    if (sleepMs > 0) {
        clock_.delayMs(sleepMs);
    }
    return wasFirst;
}

}  // namespace util
