// The sample-accurate envelope: each segment lands exactly on its target after its duration, the
// curve bends with TAU, and a release in mid-attack starts from the attack's target.
#include "audio/modules/hqenvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/audiodata.h"
#include "audio/modules/messagefixture.h"

namespace audio::modules {
namespace {

using support::MessageFeed;
using support::plain;

struct HQEnvelopeTest : ::testing::Test {
    HQEnvelope env;
    MessageFeed feed{env.cmd};
    FloatData tauData;
    int t = 0;

    // Runs `blocks` blocks, the messages in the first, and answers every sample.
    std::vector<float> run(int blocks, std::initializer_list<Message> messages = {}) {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b) {
            if (b == 0)
                feed.set(messages);
            else
                feed.set({});
            env.processBlock(t++);
            const auto& s = static_cast<const AnalogData&>(*env.out.data()).samples;
            out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }
    static int firstAtOrBelow(const std::vector<float>& v, float level, int from) {
        for (int i = from; i < static_cast<int>(v.size()); ++i) {
            if (v[i] <= level) return i;
        }
        return -1;
    }
};

TEST_F(HQEnvelopeTest, SegmentsFollowTheirCurveAndEndOnTimeOnTheirTargets) {
    EXPECT_EQ(run(1), std::vector<float>(64, 0.0f)) << "idle until started";
    // Short tau: sharply bent, the curve is flat long before the duration (the segment may end
    // there); long tau: nearly a straight line.
    for (float tau : {1000.0f, 100.0f, 20000.0f}) {
        SCOPED_TRACE(::testing::Message() << "tau " << tau);
        tauData.value = tau;
        env.tau.connect(&tauData);
        const std::vector<float> v = run(200, {plain(Message::START)});  // 290 ms
        int peak = 0;
        while (v[peak] < 1.0f) ++peak;
        EXPECT_LE(peak, 2205 + 22) << "50 ms attack ends on 1.0";
        const double x = 2205.0 / tau;  // the attack in time constants
        for (int n = 0; n <= peak; ++n) {
            const double ideal = std::min(1.0, (1.0 - std::exp(-(n + 1) / tau)) / (1.0 - std::exp(-x)));
            ASSERT_NEAR(v[n], ideal, 2e-3) << "attack sample " << n;
        }
        for (int i = 1; i <= peak; ++i) ASSERT_GT(v[i], v[i - 1]) << "attack rises at " << i;
        const int sustained = firstAtOrBelow(v, 0.2f, peak);
        EXPECT_GT(sustained, peak);
        EXPECT_LE(sustained - peak, 8820 + 22) << "200 ms decay ends on the sustain level";
        for (int i = sustained; i < static_cast<int>(v.size()); ++i) ASSERT_EQ(v[i], 0.2f) << i;
        const std::vector<float> r = run(400, {plain(Message::RELEASE)});
        const int silent = firstAtOrBelow(r, 0.0f, 0);
        EXPECT_GT(silent, 0);
        EXPECT_LE(silent, 22050 + 22) << "500 ms release ends on 0";
        EXPECT_EQ(env.stage(), HQEnvelope::IDLE);
    }
}

TEST_F(HQEnvelopeTest, ReleaseInAttackStartsFromTheAttackTarget) {
    const std::vector<float> attack = run(2, {plain(Message::START)});
    ASSERT_LT(attack.back(), 0.2f) << "still early in the attack";
    const std::vector<float> release = run(1, {plain(Message::RELEASE)});
    EXPECT_GT(release[0], 0.99f) << "release starts from 1.0, not from " << attack.back();
    EXPECT_LT(release[63], release[0]);
}

TEST_F(HQEnvelopeTest, ZeroTimesJumpAndOutOfRangeTauStaysFinite) {
    FloatData zero;
    zero.value = 0.0f;
    env.att.connect(&zero);
    env.dec.connect(&zero);
    for (float tau : {0.0f, -1.0f, NAN, 1e30f}) {
        SCOPED_TRACE(tau);
        tauData.value = tau;
        env.tau.connect(&tauData);
        const std::vector<float> v = run(1, {plain(Message::START)});
        for (float x : v) ASSERT_TRUE(std::isfinite(x));
        EXPECT_EQ(v[0], 1.0f) << "no attack time: the target at once";
        EXPECT_EQ(v[1], 0.2f) << "no decay time";
    }
}

}  // namespace
}  // namespace audio::modules
