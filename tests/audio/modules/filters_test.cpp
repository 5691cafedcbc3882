// The biquads, the smoother and the distortion: gain at and around the cutoff, DC behaviour, the
// coefficient glide, the ramp and the shaper's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <numbers>

#include "audio/audiodata.h"
#include "audio/modulefactory.h"
#include "audio/modules/biquad.h"
#include "audio/modules/rig.h"

namespace audio {
namespace {

using namespace support;

// Feeds test signals through the filters, the smoother and the distortion and judges them by their
// output samples; the glide test reads the filter's coefficients instead. Each test builds a rig
// from a module name, connects constants and signals to its pins by name, then runs whole blocks
// of 64 samples. A rig keeps its module between runs, which the glide and smoother tests rely on:
// they change a constant and run on from the state already reached.
constexpr double PI = std::numbers::pi;

// Peak output of `filter` for a sine of `hz` at amplitude 1, after it has settled.
float gainAt(const char* filter, float cutoffHz, float q, float hz) {
    Rig rig(filter);
    rig.constant("CUTOFF", cutoffHz).constant("Q", q).signal("IN", [hz](long n) {
        return static_cast<float>(std::sin(2 * PI * hz * static_cast<double>(n) / 44100.0));
    });
    // 400 blocks are 25600 samples. Only the second half is measured, which drops the transient
    // and still holds 29 periods of the lowest tone, 100 Hz with 441 samples each.
    const auto y = rig.run(400);
    return peak(y, y.size() / 2);
}

TEST(Biquad, GainAtAndAroundTheCutoff) {
    // The stop band gains follow from the slope: 12 dB per octave is a factor of 4, so 8000 Hz,
    // three octaves above 1000, gives 1/64, and the high-pass at 125 Hz mirrors it.
    struct Case {
        const char* filter;
        float cutoffHz, q, hz, gain, tolerance;
    };
    // clang-format off
    const Case cases[] = {
        {"LP12", 1000, 0.707f, 1000, 0.707f, 0.01f},      // the cutoff is the -3 dB point
        {"LP12", 1000, 0.707f, 100, 1.0f, 0.01f},         // pass band
        {"LP12", 1000, 0.707f, 8000, 1.0f / 64, 0.006f},  // -12 dB per octave: three octaves up
        {"LP12", 1000, 4.0f, 1000, 4.0f, 0.05f},          // resonance: gain Q at the cutoff
        {"HP12", 1000, 0.707f, 1000, 0.707f, 0.01f},
        {"HP12", 1000, 0.707f, 10000, 1.0f, 0.02f},
        {"HP12", 1000, 0.707f, 125, 1.0f / 64, 0.006f},
        {"BP12", 2000, 2.0f, 2000, 2.0f, 0.03f},          // peak gain Q
        {"BP12", 2000, 2.0f, 200, 0.1f, 0.01f},           // 6 dB per octave: a decade below, 1/10
        {"Notch", 2000, 0.707f, 2000, 0.0f, 0.01f},
        {"Notch", 2000, 0.707f, 100, 1.0f, 0.01f},
        {"LP12", 50000, 0.707f, 1000, 1.0f, 0.01f},       // cutoff above 21609 acts as 21609
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_NEAR(gainAt(c.filter, c.cutoffHz, c.q, c.hz), c.gain, c.tolerance)
            << c.filter << " cutoff " << c.cutoffHz << " Q " << c.q << " at " << c.hz << " Hz";
    }
}

TEST(Biquad, LowPassPassesDcAndHighPassBlocksIt) {
    struct Case {
        const char* filter;
        float settled;
        const char* label;
    };
    for (const Case c : {Case{"LP12", 0.5f, "lp12"}, Case{"HP12", 0.0f, "hp12"}, Case{"Notch", 0.5f, "Notch"},
                         Case{"BP12", 0.0f, "bp12"}}) {
        Rig rig(c.filter);
        rig.constant("CUTOFF", 500.0f).constant("Q", 0.707f).signal("IN", [](long) { return 0.5f; });
        // 6400 samples span 72 periods of the 500 Hz cutoff, so the last one shows the settled
        // response to a constant.
        const auto y = rig.run(100);
        EXPECT_NEAR(y.back(), c.settled, 1e-4f) << c.filter;
        EXPECT_EQ(rig.module->label(), c.label);
    }
}

TEST(Biquad, CoefficientsGlide64PercentPerBlock) {
    Rig rig("LP12");
    auto& filter = static_cast<modules::Biquad&>(*rig.module);
    EXPECT_EQ(filter.label(), "lp12");
    rig.constant("CUTOFF", 1000.0f).constant("Q", 0.707f).signal("IN", [](long) { return 0.0f; });
    rig.run(1);
    const auto from = filter.coefficients();
    EXPECT_EQ(from.b0, filter.computeCoefficients(1000.0f, 0.707f).b0) << "the first block takes the target at once";
    rig.constant("CUTOFF", 2000.0f);
    const auto to = filter.computeCoefficients(2000.0f, 0.707f);
    // Each pass runs one more block. A block covers 0.64 of what is left, so after two the rest is
    // 0.36 * 0.36 = 0.1296 and 0.8704 is covered.
    for (const double covered : {0.64, 1 - 0.36 * 0.36}) {
        rig.run(1);
        const auto now = filter.coefficients();
        // Each row holds the start and target of a coefficient, then its present value; the 0 only
        // fills the pair.
        const std::pair<float, float> pairs[][2] = {
            {{from.f1, to.f1}, {now.f1, 0}},
            {{from.f2, to.f2}, {now.f2, 0}},
            {{from.b0, to.b0}, {now.b0, 0}},
        };
        for (const auto& p : pairs) {
            const double expected = p[0].first + (p[0].second - p[0].first) * covered;
            EXPECT_NEAR(p[1].first, expected, 1e-5 + 1e-3 * std::abs(p[0].second - p[0].first)) << covered;
        }
    }
}

// A steady filter runs four samples at a time, from the outputs before each chunk: the same
// filter as the direct form, whose recursion is computed here in double, sample by sample as the
// design has it (the float glide of every block, then y = b0 x + b1 x1 + b2 x2 + f1 y1 + f2 y2), through
// a cutoff held, then changed (gliding), then held again (steady once the glide has arrived).
TEST(Biquad, SteadyChunksGiveTheDirectFormsSamples) {
    struct Case {
        const char* filter;
        float cutoffHz, q, laterHz;
    };
    // clang-format off
    const Case cases[] = {
        {"LP12", 2000, 0.707f, 300},
        {"LP12", 40, 8.0f, 5000},      // low and sharp: the chunk's terms grow largest
        {"HP12", 90, 0.7f, 900},
        {"BP12", 3000, 12.0f, 200},
        {"Notch", 1000, 0.5f, 15000},
        {"LP12", 21609, 0.707f, 20},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.filter << " " << c.cutoffHz << " Hz, Q " << c.q << ", then " << c.laterHz);
        std::uint32_t state = 1;
        std::vector<float> x;
        auto noise = [&](long n) {
            while (static_cast<long>(x.size()) <= n) {
                state = state * 1664525u + 1013904223u;
                x.push_back(static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
            }
            return x[static_cast<std::size_t>(n)];
        };
        Rig rig(c.filter);
        auto& filter = static_cast<modules::Biquad&>(*rig.module);
        rig.constant("CUTOFF", c.cutoffHz).constant("Q", c.q).signal("IN", noise);
        std::vector<float> y = rig.run(100);
        rig.constant("CUTOFF", c.laterHz);
        const std::vector<float> later = rig.run(200);
        y.insert(y.end(), later.begin(), later.end());

        float f[5] = {};  // f1 f2 b0 b1 b2, running: the glide in float, as the module's
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, largest = 0, worst = 0;
        for (int block = 0; block < 300; ++block) {
            const auto t = filter.computeCoefficients(block < 100 ? c.cutoffHz : c.laterHz, c.q);
            const float target[5] = {t.f1, t.f2, t.b0, t.b1, t.b2};
            if (block == 0) std::copy(target, target + 5, f);
            float step[5];
            for (int k = 0; k < 5; ++k) step[k] = (target[k] - f[k]) * 0.01;
            for (int i = 0; i < BLOCK_SIZE; ++i) {
                for (int k = 0; k < 5; ++k) f[k] += step[k];
                const std::size_t n = static_cast<std::size_t>(block * BLOCK_SIZE + i);
                const double v = double(f[2]) * x[n] + f[3] * x1 + f[4] * x2 + f[0] * y1 + f[1] * y2;
                x2 = x1, x1 = x[n], y2 = y1, y1 = v;
                largest = std::max(largest, std::abs(v));
                // Compared where the filter is steady: the glide runs the direct form itself,
                // whose float rounding (far from the double here for the lowest cutoffs) is its own.
                if (block < 100 || block >= 250) worst = std::max(worst, std::abs(v - y[n]));
            }
        }
        // The float direct form itself strays 2e-4 of the peak from the double recursion for the
        // 40 Hz low-pass at Q 8, and 1e-6 for the 2 kHz one.
        EXPECT_LT(worst, 5e-4 * largest) << "largest " << largest;
    }
}

// One filter of several voices, run side by side as an instrument steps them
// (AudioModule::processInOrder of them all), gives each voice the samples it gives alone, bit for
// bit: steady, gliding toward a new cutoff while the others hold theirs, eight or four together and
// the rest.
TEST(Biquad, SideBySideEachGivesItsSamplesAsAlone) {
    constexpr int VOICES = 13;  // eight together, four together and one alone
    struct Voice {
        explicit Voice(int v)
            : source([v](long n) {
                  std::uint32_t state = static_cast<std::uint32_t>(n * 7919 + v * 104729);
                  state = state * 1664525u + 1013904223u;
                  return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
              }),
              filter(ModuleFactory::create("LP12")) {
            cutoff.value = 200.0f + 900.0f * static_cast<float>(v);
            q.value = 0.5f + 0.6f * static_cast<float>(v);
            filter->input("IN").connect(source.outputs[0]->data());
            filter->input("CUTOFF").connect(&cutoff);
            filter->input("Q").connect(&q);
        }
        ~Voice() { filter.reset(); }
        MonoSignal source;
        FloatData cutoff, q;
        std::unique_ptr<AudioModule> filter;
    };
    std::vector<std::unique_ptr<Voice>> together, alone;
    std::vector<AudioModule*> filters;
    for (int v = 0; v < VOICES; ++v) {
        together.push_back(std::make_unique<Voice>(v));
        alone.push_back(std::make_unique<Voice>(v));
        filters.push_back(together.back()->filter.get());
    }
    for (std::int32_t t = 0; t < 120; ++t) {
        if (t == 40) {
            for (int v = 0; v < VOICES; v += 2) together[v]->cutoff.value = alone[v]->cutoff.value = 5000.0f;
        }
        for (int v = 0; v < VOICES; ++v) {
            together[v]->source.processBlock(t);
            alone[v]->filter->processBlock(t);
        }
        AudioModule::processInOrder(t, filters.data(), VOICES);
        for (int v = 0; v < VOICES; ++v) {
            const auto& a = static_cast<const AnalogData&>(*together[v]->filter->output("OUT").data()).samples;
            const auto& b = static_cast<const AnalogData&>(*alone[v]->filter->output("OUT").data()).samples;
            ASSERT_EQ(0, std::memcmp(a.data(), b.data(), sizeof a)) << "voice " << v << ", block " << t;
        }
    }
}

TEST(Biquad, BadCutoffAndQStayFinite) {
    // Q of 0 or below is taken as 0.01 (broad and stable); a negative cutoff as 0.
    // clang-format off
    const std::pair<float, float> cases[] = {
        {1000.0f, 0.0f},
        {1000.0f, -3.0f},
        {-50.0f, 0.707f},
        {0.0f, 0.0f},
        {21609.0f, 1e-9f},
        {NAN, NAN},
    };
    // clang-format on
    for (const char* filter : {"LP12", "HP12", "BP12", "Notch"}) {
        for (const auto& [cutoff, q] : cases) {
            Rig rig(filter);
            rig.constant("CUTOFF", cutoff).constant("Q", q).signal("IN", [](long n) {
                // The sine drives the filter steadily, and the unit impulse every 1000 samples
                // excites all frequencies.
                return static_cast<float>(std::sin(0.05 * n) + (n % 1000 == 0 ? 1.0 : 0.0));
            });
            const auto y = rig.run(700);
            for (float v : y) ASSERT_TRUE(std::isfinite(v)) << filter << " cutoff " << cutoff << " Q " << q;
            // A bound as well as finiteness: an output that grows slowly could still be finite
            // after 44800 samples.
            ASSERT_LT(peak(y), 100.0f) << filter << " cutoff " << cutoff << " Q " << q;
        }
    }
}

TEST(Smoother, RampsToEachNewValueWithinOneBlock) {
    Rig rig("Smoother");
    EXPECT_EQ(rig.module->label(), "s");
    rig.constant("IN", 1.0f);
    const auto y = rig.run(2);
    // The ramp starts from 0 and has taken its first step at sample 0: y[0] is 1/64 and y[63] is
    // 1.
    for (int n = 0; n < 64; ++n) ASSERT_FLOAT_EQ(y[n], (n + 1) / 64.0f) << n;
    for (int n = 64; n < 128; ++n) ASSERT_EQ(y[n], 1.0f) << n;
    rig.constant("IN", -0.3f);
    const auto down = rig.run(1);
    EXPECT_EQ(down.back(), -0.3f) << "the block ends exactly on the new value";
    // Sample 31 is the 32nd of 64 steps, half way from 1 to -0.3, thus 0.35.
    EXPECT_NEAR(down[31], 1.0f + (-1.3f) * 32 / 64, 1e-6f);
}

TEST(Distortion, SilentAtDriveZeroAndLimitedToTenAtLargeDrive) {
    auto sine = [](long n) { return static_cast<float>(0.8 * std::sin(2 * PI * 220 * n / 44100.0)); };
    struct Case {
        float drive, lowest, highest;
    };
    for (const Case c : {Case{0.0f, 0.0f, 0.0f}, Case{1.0f, 0.79f, 0.8f}, Case{1000.0f, 9.9f, 10.0f}}) {
        Rig rig("Distortion");
        rig.constant("DRIVE", c.drive).signal("IN", sine);
        const auto y = rig.run(100);
        EXPECT_GE(peak(y), c.lowest) << "drive " << c.drive;
        EXPECT_LE(peak(y), c.highest) << "drive " << c.drive;
    }
    // At large drive the sine becomes a square of ±10: most samples sit near the limit.
    Rig hard("Distortion");
    hard.constant("DRIVE", 1000.0f).signal("IN", sine);
    const auto y = hard.run(100);
    int nearLimit = 0;
    // The comparison counts as 0 or 1; samples around the zero crossings may fall short of 9.5.
    for (float v : y) nearLimit += std::abs(v) > 9.5f;
    EXPECT_GT(nearLimit, static_cast<int>(y.size() * 9 / 10));
    EXPECT_EQ(hard.module->label(), "Distort");
}

}  // namespace
}  // namespace audio
