// Frame counters turn a millisecond tick clock into what the main loop hands to the application
// each frame: time since start, the last frame's duration and a frames-per-second figure
// published now and then. All arithmetic is in whole milliseconds, so results do not depend on
// how a tick count happens to round when scaled to seconds.
#pragma once

#include <cstdint>

namespace util {

class FrameCounter {
public:
    // The source of time. The program uses SDL's millisecond counter; tests drive a clock of
    // their own so that timing can be checked exactly.
    class Clock {
    public:
        virtual ~Clock() = default;
        virtual std::uint32_t ticksMs() = 0;
        virtual void delayMs(int ms) = 0;
    };

    // SDL_GetTicks / SDL_Delay. SDL must be initialised before the first tick is read.
    static Clock& sdlClock();

    explicit FrameCounter(Clock& clock);
    virtual ~FrameCounter() = default;
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;

    // Advances one frame; true when a new fps value has just been published.
    virtual bool tick() = 0;

    // Seconds of the clock, for callers that want the same time base.
    double now() const { return clock_.ticksMs() * 0.001; }
    double fps() const { return fps_; }
    double dt() const { return dt_; }
    double time() const { return time_; }
    // The 0-based number of the current frame; -1 before the first tick.
    int frameCount() const { return frameCount_; }

protected:
    // Milliseconds elapsed since the previous call (or since construction), added to a 64-bit
    // total so that time keeps counting when the 32-bit tick counter wraps.
    std::uint64_t advanceClock();

    Clock& clock_;
    std::uint32_t lastTicksMs_;
    std::uint64_t elapsedMs_ = 0;  // since construction
    double time_ = 0.0;
    double fps_ = 0.0;
    double dt_ = 0.0;
    int frameCount_ = -1;
};

// Follows real time. The first frame reports 1/30 s since nothing earlier can be measured; the
// rate is published once at least `interval` seconds have passed since the previous publication,
// averaged over the frames counted since then.
class VariableFrameCounter : public FrameCounter {
public:
    explicit VariableFrameCounter(double intervalSeconds, Clock& clock = sdlClock());
    bool tick() override;

private:
    double interval_;
    int framesSinceFps_ = 0;
    std::uint64_t lastFpsMs_ = 0;
    std::uint64_t lastMs_ = 0;
    bool first_ = true;
};

// Advances time by a fixed step per frame and sleeps to hold the rate. The sleep leaves 10 ms
// of margin for the rest of the frame, so the rate is held from below rather than overshot.
class FixedFrameCounter : public FrameCounter {
public:
    explicit FixedFrameCounter(double framesPerSecond, Clock& clock = sdlClock());
    bool tick() override;

private:
    double stepMs_;
    bool first_ = true;
};

}  // namespace util
