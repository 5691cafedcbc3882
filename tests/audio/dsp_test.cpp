// DSP building blocks: block arithmetic, clamp and power, delay ring sizing, exponential slopes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "audio/analogbuffer.h"
#include "audio/delayline.h"
#include "audio/errors.h"
#include "audio/expslope.h"
#include "audio/utils.h"

namespace audio {
namespace {

using Block = std::array<float, BLOCK_SIZE>;

Block ramp(float start, float step) {
    Block b;
    for (int i = 0; i < BLOCK_SIZE; ++i) b[i] = start + step * i;
    return b;
}

TEST(BlockOperations, FirstAndLastElementsHaveTheirWorkedValues) {
    // a[i] = 1 + i / 2, b[i] = -2 + i / 4 and the destination d[i] = 10 - i before the
    // operation; the expected values are worked out by hand at the two ends of the block,
    // where an unrolled or vectorised loop goes wrong first.
    const Block a = ramp(1.0f, 0.5f);
    const Block b = ramp(-2.0f, 0.25f);
    static_assert(BLOCK_SIZE == 64);
    struct Case {
        const char* name;
        void (*apply)(Block& dst, const Block& a, const Block& b);
        float at0, at1, at62, at63;
    };
    const Case cases[] = {
        {"fill", [](Block& d, const Block&, const Block&) { fillBlock(d.data(), 7.0f); }, 7, 7, 7, 7},
        {"copy", [](Block& d, const Block& x, const Block&) { copyBlock(d.data(), x.data()); }, 1, 1.5f, 32, 32.5f},
        {"scale", [](Block& d, const Block& x, const Block&) { scaleBlock(d.data(), x.data(), -3.0f); }, -3, -4.5f, -96,
         -97.5f},
        {"multiply", [](Block& d, const Block& x, const Block& y) { multiplyBlocks(d.data(), x.data(), y.data()); }, -2,
         -2.625f, 432, 446.875f},
        {"add", [](Block& d, const Block& x, const Block&) { addBlock(d.data(), x.data()); }, 11, 10.5f, -20, -20.5f},
        {"addScaled", [](Block& d, const Block& x, const Block&) { addScaledBlock(d.data(), x.data(), 0.5f); }, 10.5f,
         9.75f, -36, -36.75f},
        {"addScaled by 0", [](Block& d, const Block& x, const Block&) { addScaledBlock(d.data(), x.data(), 0.0f); }, 10,
         9, -52, -53},
        {"addProduct", [](Block& d, const Block& x, const Block& y) { addProductBlock(d.data(), x.data(), y.data()); },
         8, 6.375f, 380, 393.875f},
        {"multiplyInPlace", [](Block& d, const Block& x, const Block&) { multiplyBlockInPlace(d.data(), x.data()); },
         10, 13.5f, -1664, -1722.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block dst = ramp(10.0f, -1.0f);
        c.apply(dst, a, b);
        EXPECT_EQ(dst[0], c.at0);
        EXPECT_EQ(dst[1], c.at1);
        EXPECT_EQ(dst[62], c.at62);
        EXPECT_EQ(dst[63], c.at63);
    }
    std::array<float, 100> long_{};
    fillArray(long_, 2.5f);
    for (float v : long_) ASSERT_EQ(v, 2.5f);
}

TEST(DspUtils, Power) {
    EXPECT_NEAR(power(2.0f, 1.0f / 12.0f), 1.0594631f, 1e-6f);
    EXPECT_NEAR(power(10.0f, 2.0f), 100.0f, 1e-3f);
    EXPECT_NEAR(power(0.5f, -3.0f), 8.0f, 1e-5f);
    EXPECT_TRUE(std::isnan(power(-4.0f, 0.5f)));
    EXPECT_TRUE(std::isnan(power(-2.0f, 2.0f))) << "negative bases are NaN even for whole exponents";
}

TEST(DelayLine, SizeIsNextPowerOfTwoWithInterpolationRoom) {
    // clang-format off
    const std::pair<float, int> cases[] = {
        {0.0f, 4},
        {0.5f, 8},
        {4.0f, 8},
        {124.0f, 128},
        {124.5f, 256},
        {441.0f, 512},
        {-3.0f, 1},
        {-10.0f, 1},
    };
    // clang-format on
    for (const auto& [delay, size] : cases) EXPECT_EQ(delayLineSize(delay), size) << "delay " << delay;
    EXPECT_THROW(delayLineSize(1e9f), AudioError);
    EXPECT_THROW(delayLineSize(std::nanf("")), AudioError);
}

TEST(DelayLine, ResizeClearsAndKeepsPosition) {
    DelayLine line;
    EXPECT_TRUE(line.samples.empty());
    line.resize(441.0f);
    EXPECT_EQ(line.samples.size(), 512u);
    EXPECT_EQ(line.mask, 511);
    EXPECT_EQ(line.delay, 441.0f);
    line.samples[3] = 1.0f;
    line.writeIndex = 300;
    line.resize(1000.0f);
    EXPECT_EQ(line.samples.size(), 1024u);
    EXPECT_EQ(line.writeIndex, 300);
    for (float v : line.samples) ASSERT_EQ(v, 0.0f);
    line.resize(10.0f);  // shrinking must not leave the position outside the ring
    EXPECT_EQ(line.mask, 15);
    EXPECT_LE(line.writeIndex, line.mask);
}

TEST(DelayLine, ReadsExactlyTheAskedDelayAcrossTheWrap) {
    // The Hermite stencil reproduces a straight line exactly, so on a ramp any misplaced index or
    // fraction shows as an offset. Every write position of the ring is visited, including those
    // below the delay, where the read wraps around.
    for (const float delay : {1.0f, 1.5f, 2.25f, 7.0f, 10.25f, 10.75f, 12.0f}) {
        DelayLine line;
        line.resize(delay);
        const int size = static_cast<int>(line.samples.size());
        for (int n = 0; n < 3 * size; ++n) {
            line.write(0.5f * static_cast<float>(n));
            if (n < delay + 3) continue;  // the stencil still reaches the zeros before the ramp
            ASSERT_NEAR(line.read(delay), 0.5f * (static_cast<float>(n) - delay), 1e-4f)
                << "delay " << delay << " after write " << n << " at index " << line.writeIndex;
        }
    }
}

TEST(DelayLine, IntegerDelaysMoveAnImpulseWithoutSmearing) {
    for (const float delay : {1.0f, 2.0f, 441.0f}) {
        DelayLine line;
        line.resize(delay);
        for (int n = 0; n < 600; ++n) {
            line.write(n == 5 ? 1.0f : 0.0f);
            ASSERT_EQ(line.read(delay), n == 5 + static_cast<int>(delay) ? 1.0f : 0.0f)
                << "delay " << delay << " at " << n;
        }
    }
}

TEST(DelayLine, MillisecondsConvertExactly) {
    EXPECT_EQ(msToSamples(10.0), 441.0);
    EXPECT_EQ(static_cast<float>(msToSamples(10.0)), 441.0f);
    EXPECT_EQ(msToSamples(500.0), 22050.0);
    EXPECT_EQ(msToSamples(1.0), 44.1);
    EXPECT_EQ(msToSamples(0.0), 0.0);
}

TEST(DspUtils, HermiteMeetsItsEndsAndFollowsALine) {
    EXPECT_EQ(hermite(9.0f, 2.0f, -3.0f, 5.0f, 0.0f), 2.0f);
    EXPECT_EQ(hermite(9.0f, 2.0f, -3.0f, 5.0f, 1.0f), -3.0f);
    for (float t : {0.25f, 0.5f, 0.75f}) EXPECT_FLOAT_EQ(hermite(0.0f, 1.0f, 2.0f, 3.0f, t), 1.0f + t);
}

TEST(ExpSlope, ReachesTargetAfterChosenTimeConstants) {
    struct Case {
        float scale;
        float expected;
    };
    for (const Case c : {Case{2.0f, 1.0f}, Case{1.0f, 0.5f}}) {
        ExpSlope s{0.0f, 0.0f, 1.0f, c.scale, 0.5f};
        EXPECT_FLOAT_EQ(s.next(), c.expected) << "scale " << c.scale;
    }

    // A falling slope over 5 time constants of 100 steps: exactly `to` after ~500 steps, and
    // e^-1 of the way after one time constant (scaled).
    const float x = 5.0f;
    ExpSlope fall{0.0f, 1.0f, 0.25f, 1.0f / (1.0f - std::exp(-x)), 1.0f / 100.0f};
    float v = 1.0f;
    int steps = 0;
    while (v != 0.25f && steps < 10000) {
        const float next = fall.next();
        ASSERT_LE(next, v) << "monotonic";
        v = next;
        ++steps;
    }
    EXPECT_NEAR(steps, 500, 5);
    EXPECT_TRUE(std::isnan(ExpSlope{}.progress));
}

}  // namespace
}  // namespace audio
