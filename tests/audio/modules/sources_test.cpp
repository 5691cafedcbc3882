// The oscillators and noise sources, checked as a listener would hear them: pitch (period),
// level, waveform shape and range.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "audio/modules/lfo.h"
#include "audio/modules/modeosc.h"
#include "audio/modules/sine.h"
#include "audio/modules/rig.h"

namespace audio {
namespace {

using namespace support;

constexpr double PI = std::numbers::pi;

// 441 Hz at 44100 samples per second makes a period exactly 100 samples, which keeps the expected
// values here simple.
TEST(Sine, PeriodFirstSampleAndPhaseAt441Hz) {
    Rig rig("Sine");
    rig.constant("FREQ", 441.0f);
    EXPECT_EQ(rig.module->label(), "Sin");
    const std::vector<float> y = rig.run(1);
    // Read before the next run moves it on: 64 samples of 2 pi / 100 each are about 4.02 radians.
    const double after1 = static_cast<modules::Sine&>(*rig.module).phase();
    EXPECT_NEAR(after1, 64 * 2 * PI * 441 / 44100, 1e-9);
    const std::vector<float> more = rig.run(20);
    std::vector<float> all = y;
    all.insert(all.end(), more.begin(), more.end());
    EXPECT_NEAR(all[0], 0.0f, 1e-6f);
    // One period per 100 samples, across block boundaries, in amplitude 1.
    for (std::size_t n = 0; n < all.size(); ++n) {
        ASSERT_NEAR(all[n], std::sin(2 * PI * static_cast<double>(n) / 100.0), 2e-5) << "sample " << n;
    }
}

// A constant reaches the pins as one float, a signal as a block of audio samples. Both must give
// the same sine for the same values.
TEST(Sine, GainAndPerSampleFrequencyMatchTheConstantForm) {
    Rig constant("Sine"), perSample("Sine");
    constant.constant("FREQ", 1000.0f).constant("GAIN", 0.25f);
    perSample.signal("FREQ", [](long) { return 1000.0f; }).signal("GAIN", [](long) { return 0.25f; });
    const auto a = constant.run(30);
    const auto b = perSample.run(30);
    for (std::size_t n = 0; n < a.size(); ++n) ASSERT_NEAR(a[n], b[n], 2e-5f) << n;
    EXPECT_NEAR(peak(a), 0.25f, 1e-4f);
}

TEST(Sine, RecurrenceStopsAt21609HzButThePhaseMoves) {
    struct Case {
        float hz;
        bool sounds;
    };
    for (const Case c : {Case{21608.0f, true}, Case{21609.0f, false}, Case{30000.0f, false}}) {
        Rig rig("Sine");
        rig.constant("FREQ", c.hz).constant("GAIN", 2.0f);
        const auto y = rig.run(50);
        // With GAIN 2 a sounding sine peaks well above 1, so a single comparison covers both the
        // audible and the silent cases.
        EXPECT_EQ(peak(y) > 1.0f, c.sounds) << c.hz << " Hz";
        EXPECT_TRUE(std::isfinite(peak(y))) << c.hz << " Hz";
        const double phase = static_cast<modules::Sine&>(*rig.module).phase();
        EXPECT_GT(phase, 0.0) << c.hz;
        // The limit is 64 periods. At 21608 Hz the 3200 samples span about 1568 periods, so the
        // phase must have been wrapped on the way.
        EXPECT_LE(phase, 128 * PI) << c.hz;
    }
}

TEST(Sine, PhaseStaysWrappedForLongRunsAndWildFrequencies) {
    // Even 441 Hz runs through 1280 periods in 2000 blocks, far beyond the limit of 64. Negative
    // frequencies turn the phase backwards, hence the absolute value below.
    for (const float hz : {441.0f, -441.0f, 1e30f, -1e30f}) {
        Rig rig("Sine");
        rig.constant("FREQ", hz);
        const auto y = rig.run(2000);
        const double phase = static_cast<modules::Sine&>(*rig.module).phase();
        EXPECT_LE(std::abs(phase), 128 * PI) << hz;
        for (float v : y) ASSERT_TRUE(std::isfinite(v)) << hz;
    }
}

TEST(Saw, RampsFromMinusOneToOneOncePerPeriod) {
    Rig still("Saw");
    still.constant("FREQ", 0.0f);
    for (float v : still.run(2)) ASSERT_EQ(v, 0.0f);

    Rig rig("Saw");
    rig.constant("FREQ", 441.0f);
    const auto y = rig.run(10);
    // Each sample advances 2/100 of the range: a straight ramp with one drop of 2 per period.
    int drops = 0;
    for (std::size_t n = 1; n < y.size(); ++n) {
        const float step = y[n] - y[n - 1];
        // A falling step can only be the jump back at the end of a period; all others must climb
        // by 0.02.
        if (step < 0) {
            ++drops;
        } else {
            ASSERT_NEAR(step, 0.02f, 1e-4f) << n;
        }
    }
    // 640 / 100 is an integer 6. One more or less is allowed, since the count depends on where in
    // its ramp the wave begins.
    EXPECT_NEAR(drops, 640 / 100, 1);
    EXPECT_GE(*std::min_element(y.begin(), y.end()), -1.0f);
    EXPECT_LE(*std::max_element(y.begin(), y.end()), 1.0f);
}

TEST(Square, LevelsAndDutyCycleFollowPwm) {
    struct Case {
        // With p as PWM limited to [-1, 1], the levels are 1 - p and -1 - p and the high share is
        // (1 + p) / 2. For 0.5 that is 0.5 * 0.75 - 1.5 * 0.25 = 0, so the mean stays at zero. 3
        // acts like 1 and -7 like -1.
        float pwm, high, low, highShare;
    };
    // clang-format off
    const Case cases[] = {
        {0.0f, 1.0f, -1.0f, 0.5f},
        {0.5f, 0.5f, -1.5f, 0.75f},
        {-0.5f, 1.5f, -0.5f, 0.25f},
        {3.0f, 0.0f, -2.0f, 1.0f},
        {-7.0f, 2.0f, 0.0f, 0.0f},
    };
    // clang-format on
    for (const Case& c : cases) {
        Rig rig("Square");
        rig.constant("FREQ", 441.0f).constant("PWM", c.pwm);
        EXPECT_EQ(rig.module->label(), "Sqr");
        const auto y = rig.run(25);  // 16 whole periods
        int high = 0;
        double sum = 0;
        // Whole periods only, as a part of one would distort the share and the mean. The tolerance
        // of 0.02 is two samples per period.
        for (std::size_t n = 0; n < 1600; ++n) {
            ASSERT_TRUE(y[n] == c.high || y[n] == c.low) << "PWM " << c.pwm << " sample " << n << " = " << y[n];
            if (y[n] == c.high && c.high != c.low) ++high;
            sum += y[n];
        }
        EXPECT_NEAR(high / 1600.0, c.highShare, 0.02) << "PWM " << c.pwm;
        if (std::abs(c.pwm) <= 1) {
            EXPECT_NEAR(sum / 1600.0, 0.0, 0.05) << "PWM " << c.pwm << ": no offset";
        }
    }
    Rig first("Square");
    first.constant("FREQ", 441.0f).constant("PWM", 0.0f);
    const auto y = first.run(2);
    for (int n = 0; n < 50; ++n) ASSERT_EQ(y[n], 1.0f) << n;
    // Sample 50 is left out: it lies right on the switch, where rounding of the phase decides the
    // level.
    for (int n = 51; n < 100; ++n) ASSERT_EQ(y[n], -1.0f) << n;
}

TEST(ModeOsc, OneModeAtRatioOneIsASine) {
    Rig sine("Sine"), modes("ModeOsc");
    sine.constant("FREQ", 441.0f);
    modes.constant("FREQ", 441.0f).constant("F0", 1.0f);
    EXPECT_EQ(modes.module->label(), "Modeosc");
    const auto a = sine.run(10);
    const auto b = modes.run(10);
    for (std::size_t n = 0; n < a.size(); ++n) ASSERT_NEAR(a[n], b[n], 1e-6f) << n;

    // Two modes add; an unconnected ratio leaves its mode out and its phase still.
    Rig two("ModeOsc");
    // F1 stays unconnected between two used modes, and mode 0 has no gain connected, which counts
    // as 1 in the sum below.
    two.constant("FREQ", 441.0f).constant("F0", 1.0f).constant("F2", 2.0f).constant("G2", 0.5f);
    const auto c = two.run(10);
    for (std::size_t n = 0; n < c.size(); ++n) {
        ASSERT_NEAR(c[n], std::sin(2 * PI * n / 100.0) + 0.5 * std::sin(4 * PI * n / 100.0), 1e-4) << n;
    }
    // Mode 1 is the one without a ratio.
    EXPECT_EQ(static_cast<modules::ModeOsc&>(*two.module).phase(1), 0.0);
    // A mode pushed above 21609 Hz is silent.
    Rig high("ModeOsc");
    // The limit applies to the product, here 30000 Hz, and not to FREQ, which alone would be
    // audible.
    high.constant("FREQ", 15000.0f).constant("F0", 2.0f);
    EXPECT_EQ(peak(high.run(5)), 0.0f);
}

TEST(LFO, OutputsDcPlusGainTimesSineOncePerBlock) {
    Rig still("LFO");
    still.constant("FREQ", 0.0f).constant("DC", 0.3f);
    // At 0 Hz the sine stays at 0, so exactly DC must come out.
    for (float v : still.run(100)) ASSERT_EQ(v, 0.3f);

    Rig rig("LFO");
    rig.constant("FREQ", 2.0f).constant("GAIN", 100.0f).constant("DC", 500.0f);
    const auto v = rig.run(1000);
    for (std::size_t b = 0; b < v.size(); ++b) {
        // b + 1 because the phase moves before the value is taken: the first output is already 64
        // samples into the sine, about 501.82 and not 500.
        ASSERT_NEAR(v[b], 500.0 + 100.0 * std::sin(2 * PI * 2.0 * 64.0 * (b + 1) / 44100.0), 1e-3) << b;
    }
    EXPECT_LE(std::abs(static_cast<modules::LFO&>(*rig.module).phase()), 32 * PI);
}

TEST(Noise, WhiteStartsWhereItsGeneratorSaysAndStaysInRange) {
    Rig rig("WhiteNoise");
    rig.signal("GAIN", [](long) { return 1.0f; });
    const auto y = rig.run(2000);
    // The integer is the bit pattern of a float in [2, 4), about 2.004007. Subtracting 3 moves
    // that range to [-1, 1), which is why 1 itself is excluded below.
    EXPECT_FLOAT_EQ(y[0], std::bit_cast<float>(1073758631u) - 3.0f);
    EXPECT_NEAR(y[0], -0.995993f, 1e-6f);
    double sum = 0, squares = 0;
    for (float v : y) {
        ASSERT_GE(v, -1.0f);
        ASSERT_LT(v, 1.0f);
        sum += v;
        squares += v * v;
    }
    EXPECT_NEAR(sum / y.size(), 0.0, 0.01);
    // A uniform spread over a width of 2 has variance 2 * 2 / 12.
    EXPECT_NEAR(squares / y.size(), 1.0 / 3.0, 0.01) << "uniform noise has variance 1/3";
}

TEST(Noise, PinkStaysWithinSixteenBitsAndLeansToTheBass) {
    Rig rig("PinkNoise");
    rig.signal("GAIN", [](long) { return 1.0f; });
    const auto y = rig.run(4000);
    double lowEnergy = 0, highEnergy = 0, total = 0;
    for (std::size_t n = 1; n < y.size(); ++n) {
        // The bound lets a 16-bit -32768 divided by 32767 through, which lies slightly beyond -1.
        ASSERT_LE(std::abs(y[n]), 32768.0f / 32767.0f);
        total += y[n] * y[n];
        // Neighbours of 0.5 and 0.5 put 1 into the low sum and 0 into the high one; 0.5 and -0.5
        // do the reverse.
        lowEnergy += (y[n] + y[n - 1]) * (y[n] + y[n - 1]);
        highEnergy += (y[n] - y[n - 1]) * (y[n] - y[n - 1]);
    }
    EXPECT_GT(total, 0.0);
    // Sum and difference of neighbours split the spectrum at 11 kHz: pink noise has far more
    // below than above (white noise would have the same).
    EXPECT_GT(lowEnergy, 3 * highEnergy);

    // GAIN is left unconnected here, and the output has to be exactly zero.
    Rig silent("PinkNoise");
    EXPECT_EQ(peak(silent.run(4)), 0.0f) << "GAIN is required";
}

}  // namespace
}  // namespace audio
