// The plucked string: silent until a beat, the first pass through the line (0.5, then 1.0), the
// sign kept by the string and flipped by the drum, the delay's clamps, and the decay.
#include "audio/modules/karplusstrong.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/audiodata.h"
#include "audio/modulefactory.h"
#include "audio/modules/doubler.h"
#include "audio/offlinerenderer.h"
#include "audio/modules/messagefixture.h"

namespace audio::modules {
namespace {

using support::MessageFeed;
using support::plain;

// Plucks a KarplusStrong and checks the samples it returns, block after block. String wires
// constants to three of its inputs, counts the blocks and feeds the beat; run() sends it in the
// first of its blocks only and clears the ring for the rest. The feed is built from ks.msg, so ks
// has to be declared first. The last test does without run() and lets an offline renderer pull the
// string through a doubler.
struct String {
    KarplusStrong ks;
    MessageFeed feed{ks.msg};
    FloatData delayMs, b, s;
    int t = 0;

    String(float ms, float keep, float stretch) {
        delayMs.value = ms;
        b.value = keep;
        s.value = stretch;
        ks.delay.connect(&delayMs);
        ks.b.connect(&b);
        ks.s.connect(&s);
    }
    std::vector<float> run(int blocks, bool pluck) {
        std::vector<float> out;
        for (int i = 0; i < blocks; ++i) {
            if (pluck && i == 0)
                feed.set({plain(Message::BEAT)});
            else
                feed.set({});
            ks.processBlock(t++);
            const auto& v = static_cast<const AnalogData&>(*ks.out.data()).samples;
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
};

TEST(KarplusStrong, StringFirstPassAndSign) {
    String string(10.0f, 1.0f, 1.0f);  // 441 samples
    for (float x : string.run(10, false)) ASSERT_EQ(x, 0.0f) << "silent before a beat";
    string.feed.set({plain(Message::START)});
    const std::vector<float> v = string.run(30, true);
    EXPECT_EQ(v[0], 0.5f) << "the first read averaged with the previous 0";
    // Sample 441 still averages two ones; the 0.5 put out at sample 0 first comes round again at
    // 442.
    for (int i = 1; i <= 441; ++i) ASSERT_EQ(v[i], 1.0f) << i;
    for (float x : v) ASSERT_GE(x, 0.0f) << "B = 1 never flips the sign";
}

TEST(KarplusStrong, DrumFlipsSignsAndBothDecay) {
    struct Case {
        float keep, stretch;
        bool flips, decays;
    };
    // B = 0 flips every sample: a string an octave down, whose full line never decays.
    // clang-format off
    const Case cases[] = {
        {1.0f, 1.0f, false, false},
        {0.5f, 1.0f, true, true},
        {0.0f, 1.0f, true, false},
        {0.5f, 4.0f, true, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "B " << c.keep << " S " << c.stretch);
        // 5 ms are 220.5 samples, so the line is read between samples and the interpolation comes
        // into play.
        String drum(5.0f, c.keep, c.stretch);
        const std::vector<float> v = drum.run(2000, true);  // 2.9 s
        int negatives = 0;
        for (float x : v) {
            ASSERT_TRUE(std::isfinite(x));
            ASSERT_LE(std::fabs(x), 1.3f) << "bounded (the interpolation overshoots a full step by up to 1/4)";
            negatives += x < 0.0f;
        }
        // Compared both ways: a string that must not flip may not hold a single negative sample.
        EXPECT_EQ(negatives > 0, c.flips);
        // False only skips the check; nothing here asserts that such a string keeps its level.
        if (c.decays) {
            double early = 0.0, late = 0.0;
            // The sums take 4410 samples, 100 ms, from each end of the output.
            for (int i = 0; i < 4410; ++i) {
                early += std::fabs(v[i]);
                late += std::fabs(v[v.size() - 4410 + i]);
            }
            EXPECT_LT(late, early * 0.5) << "the drum dies away";
        }
    }
}

TEST(KarplusStrong, DelayIsClampedToOneSampleAndToMaxDelay) {
    // Traced: 10 ms gives 441 + 1 = 442, 1000 ms is cut to 20 and gives 882 + 1 = 883, and zero,
    // negative and NaN delays count as one sample, so 1 + 1 = 2.
    struct Case {
        float ms;
        float maxMs;
        int period;  // samples between a beat's first output and the first re-read value
    };
    // The loop is the delay plus the one sample between a read and its write.
    // clang-format off
    const Case cases[] = {
        {10.0f, 500.0f, 442},
        {1000.0f, 20.0f, 883},
        {0.0f, 500.0f, 2},
        {-4.0f, 500.0f, 2},
        {NAN, 500.0f, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ms << " ms, MAXDELAY " << c.maxMs);
        String string(c.ms, 1.0f, 1.0f);
        string.ks.setParameter("MAXDELAY", Parameter::real(c.maxMs));
        EXPECT_EQ(string.ks.parameterValue(0), Parameter::real(c.maxMs));
        const std::vector<float> v = string.run(40, true);
        // With S = 1 the first sample is 0.5 and it comes back, averaged, after one period.
        int first = -1;
        // Starts at 1 because v[0] is 0.5 and would end the search at once; -1 remains if the
        // value never comes back.
        for (int i = 1; i < static_cast<int>(v.size()); ++i) {
            if (v[i] != 1.0f) {
                first = i;
                break;
            }
        }
        EXPECT_EQ(first, c.period);
    }
}

TEST(KarplusStrong, MaxDelayLabelAndBadValues) {
    const auto module = ModuleFactory::create("KarplusStrong", {"250"});
    EXPECT_EQ(module->label(), "ks 250");
    EXPECT_NEAR(static_cast<KarplusStrong&>(*module).maxDelaySamples(), 11025.0, 1e-9);
    EXPECT_THROW(module->setParameter("MAXDELAY", Parameter::real(1e9f)), AudioError);
    EXPECT_EQ(module->label(), "ks 250") << "a refused size keeps the line";
    // A negative maximum is accepted, unlike a huge one, and still leaves a line longer than one
    // sample.
    module->setParameter("MAXDELAY", Parameter::real(-3.0f));
    EXPECT_GT(static_cast<KarplusStrong&>(*module).maxDelaySamples(), 1.0);
}

TEST(KarplusStrong, ALongDecayThroughTheSinkEndsInZerosNotDenormals) {
    String drum(1.0f, 0.5f, 1.0f);
    Doubler stereo;
    stereo.in.connect(drum.ks.out.data());
    OfflineRenderer renderer;
    renderer.dac().in.connect(stereo.out.data());
    drum.feed.set({plain(Message::BEAT)});
    renderer.renderFloat(BLOCK_SIZE);
    // The ring is emptied after the beat's block, so the following 20 seconds hold nothing but the
    // decay.
    drum.feed.set({});
    const std::vector<float> tail = renderer.renderFloat(20 * 44100);
    EXPECT_FALSE(drum.ks.denormalSeen());
    EXPECT_FALSE(renderer.dac().denormalSeen());
    for (std::size_t i = tail.size() - 2 * 44100; i < tail.size(); ++i)
        ASSERT_EQ(tail[i], 0.0f) << "decayed to silence";
}

}  // namespace
}  // namespace audio::modules
