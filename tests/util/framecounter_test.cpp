// Frame counters driven by a clock the test moves by hand, so every time, duration, published
// rate and sleep can be checked exactly.
#include "util/framecounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Sleeping moves the clock, as a real sleep would.
class ManualClock : public util::FrameCounter::Clock {
public:
    // Starting at 1000 and not 0 shows up a counter that reports the raw clock instead of the time
    // since its construction.
    explicit ManualClock(std::uint32_t startMs = 1000) : nowMs(startMs) {}
    std::uint32_t ticksMs() override { return nowMs; }
    // Each request is logged as well as slept, so a test can check both whether a counter slept
    // and for how long.
    void delayMs(int ms) override {
        delays.push_back(ms);
        nowMs += static_cast<std::uint32_t>(ms);
    }
    void advance(std::uint32_t ms) { nowMs += ms; }

    std::uint32_t nowMs;
    std::vector<int> delays;
};

TEST(VariableFrameCounter, FirstTickReportsOneThirtiethAndTimeSinceConstruction) {
    ManualClock clock;
    util::VariableFrameCounter counter(1.0, clock);
    // The count is the index of the latest frame, hence -1 before the first tick and 0 after it.
    EXPECT_EQ(counter.frameCount(), -1);
    clock.advance(250);
    EXPECT_FALSE(counter.tick());
    // No earlier frame exists to measure from, so the duration is a fixed 1/30 s, while the time
    // still shows the real 250 ms.
    EXPECT_DOUBLE_EQ(counter.dt(), 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(counter.time(), 0.25);
    EXPECT_EQ(counter.frameCount(), 0);
    EXPECT_EQ(counter.fps(), 0.0);
}

TEST(VariableFrameCounter, PublishesAverageRateOncePerIntervalAndRestartsCounting) {
    ManualClock clock;
    util::VariableFrameCounter counter(1.0, clock);
    // Frames at 0, 300, 600, 900 ms: under a second, nothing published; the fifth at 1200 ms
    // publishes the five frames counted over 1.2 s.
    // clang-format off
    const struct {
        // The clock moves by this much before the tick. The last row lands exactly 1000 ms after
        // the previous publication, which is enough to publish: two frames over 1.0 s give 2. In
        // the row before it, the old rate of 5 / 1.2 still stands.
        std::uint32_t stepMs;
        bool published;
        double dt;
        double fps;
    } frames[] = {
        {0, false, 1.0 / 30.0, 0.0},
        {300, false, 0.3, 0.0},
        {300, false, 0.3, 0.0},
        {300, false, 0.3, 0.0},
        {300, true, 0.3, 5 / 1.2},
        {100, false, 0.1, 5 / 1.2},
        {900, true, 0.9, 2 / 1.0},
    };
    // clang-format on
    std::uint32_t elapsedMs = 0;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        clock.advance(frames[i].stepMs);
        elapsedMs += frames[i].stepMs;
        // The tick has to come first, because the values read after it describe the frame it has
        // just begun.
        EXPECT_EQ(counter.tick(), frames[i].published);
        EXPECT_NEAR(counter.dt(), frames[i].dt, 1e-12);
        EXPECT_NEAR(counter.fps(), frames[i].fps, 1e-12);
        EXPECT_NEAR(counter.time(), elapsedMs * 0.001, 1e-12);
        EXPECT_EQ(counter.frameCount(), static_cast<int>(i));
    }
}

TEST(VariableFrameCounter, TicksWithinOneMillisecondGiveZeroDuration) {
    ManualClock clock;
    util::VariableFrameCounter counter(1.0, clock);
    clock.advance(16);
    counter.tick();
    // The clock still stands at 16 ms, so this frame lasts 0 s and the total does not move.
    counter.tick();
    EXPECT_EQ(counter.dt(), 0.0);
    EXPECT_DOUBLE_EQ(counter.time(), 0.016);
}

TEST(VariableFrameCounter, ZeroIntervalNeverPublishesAnInfiniteRate) {
    ManualClock clock;
    util::VariableFrameCounter counter(0.0, clock);
    EXPECT_FALSE(counter.tick());  // no time has passed: there is no rate to give
    clock.advance(20);
    EXPECT_TRUE(counter.tick());
    // The first tick published nothing but its frame stays counted, so two frames over 20 ms give
    // 100 per second. The next publication starts afresh with one frame over 10 ms.
    EXPECT_DOUBLE_EQ(counter.fps(), 2 / 0.02);
    clock.advance(10);
    EXPECT_TRUE(counter.tick());
    EXPECT_DOUBLE_EQ(counter.fps(), 1 / 0.01);
}

TEST(VariableFrameCounter, KeepsCountingAcrossTheWrapOfTheMillisecondCounter) {
    // The clock starts 100 ms before it returns to zero. After steps of 50 and 250 ms it reads
    // 200, and only a difference taken in unsigned 32-bit arithmetic still gives 250.
    ManualClock clock(0xFFFFFFFFu - 99);
    util::VariableFrameCounter counter(1.0, clock);
    clock.advance(50);
    counter.tick();
    clock.advance(250);  // wraps past zero
    counter.tick();
    EXPECT_DOUBLE_EQ(counter.dt(), 0.25);
    EXPECT_DOUBLE_EQ(counter.time(), 0.3);
}

// The sleep is the step minus the elapsed time minus 10 ms, with the fraction dropped: at 60 fps,
// 16.67 - 5 - 10 leaves 1. When nothing is left the clock is not asked to sleep at all, so the
// list is empty and does not hold a 0.
TEST(FixedFrameCounter, SleepsTheRestOfTheStepLessTenMilliseconds) {
    // clang-format off
    const struct {
        double fps;
        std::uint32_t elapsedMs;  // since the previous tick
        std::vector<int> delays;
    } cases[] = {
        {50, 5, {5}},
        {50, 9, {1}},
        {50, 10, {}},
        {50, 25, {}},
        {50, 0, {10}},
        {60, 5, {1}},
        {30, 3, {20}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.elapsedMs << " ms elapsed");
        ManualClock clock;
        util::FixedFrameCounter counter(c.fps, clock);
        clock.advance(c.elapsedMs);
        counter.tick();
        EXPECT_EQ(clock.delays, c.delays);
    }
}

// Elapsed time runs from the moment before the previous sleep, so the sleep itself counts towards
// the next step. The second tick does not sleep, and the third therefore measures just its own 4
// ms.
TEST(FixedFrameCounter, NextFrameCountsThePreviousSleep) {
    ManualClock clock;
    util::FixedFrameCounter counter(50, clock);
    counter.tick();  // sleeps 10 ms
    clock.advance(5);
    counter.tick();  // 15 ms since the moment before the sleep: 20 - 15 - 10 < 0
    clock.advance(4);
    counter.tick();  // 4 ms: sleeps 6
    EXPECT_EQ(clock.delays, (std::vector<int>{10, 6}));
}

TEST(FixedFrameCounter, TimeIsTheSumOfStepsAndTheRateIsPublishedOnce) {
    ManualClock clock;
    util::FixedFrameCounter counter(50, clock);
    // Rate and step are fixed by the constructor and can be read before any tick.
    EXPECT_DOUBLE_EQ(counter.fps(), 50.0);
    EXPECT_DOUBLE_EQ(counter.dt(), 0.02);
    const std::uint32_t realStepsMs[] = {0, 40, 3, 100, 17, 1000};
    // The real steps range from 0 to 1000 ms, yet each tick adds exactly 0.02 s: six ticks give
    // 0.12 s. Only the first tick reports a new rate, since it cannot change afterwards.
    for (std::size_t n = 1; n <= std::size(realStepsMs); ++n) {
        clock.advance(realStepsMs[n - 1]);
        EXPECT_EQ(counter.tick(), n == 1) << "tick " << n;
        EXPECT_DOUBLE_EQ(counter.time(), n * 0.02) << "tick " << n;
        EXPECT_DOUBLE_EQ(counter.dt(), 0.02);
        EXPECT_EQ(counter.frameCount(), static_cast<int>(n - 1));
    }
    EXPECT_DOUBLE_EQ(counter.fps(), 50.0);
}

}  // namespace
