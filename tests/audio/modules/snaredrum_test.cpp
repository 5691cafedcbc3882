// The waveguide snare: an impulse's first arrival and its value, silence in silence, and a
// ring that dies away.
#include "audio/modules/snaredrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/audiodata.h"
#include "audio/waveguidemesh.h"

namespace audio::modules {
namespace {

// Strikes a new drum with one sample of `impulse` and returns 64 output samples per block. The
// input block is reused, so it is cleared each time; otherwise the impulse would be repeated in
// every block.
std::vector<float> strike(float impulse, int blocks) {
    SnareDrum snare;
    AnalogData in;
    snare.in.connect(&in);
    std::vector<float> out;
    for (int t = 0; t < blocks; ++t) {
        in.clear();
        if (t == 0) in.samples[0] = impulse;
        snare.processBlock(t);
        const auto& s = static_cast<const AnalogData&>(*snare.out.data()).samples;
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

TEST(SnareDrum, ImpulseArrivesAfterTwoWaveguides) {
    const std::vector<float> v = strike(1.0f, 4);
    for (int i = 0; i < 164; ++i) ASSERT_EQ(v[i], 0.0f) << i;
    // Sample 164 is the 37th of the third block, so four blocks are enough. The expected value is
    // 0.64 / 3, about 0.213.
    EXPECT_FLOAT_EQ(v[164], 0.8f * 0.8f / 3.0f) << "node 1 scatters into three lines";
}

TEST(SnareDrum, SilenceStaysSilentAndARingDiesAway) {
    for (float x : strike(0.0f, 100)) ASSERT_EQ(x, 0.0f);
    const std::vector<float> v = strike(1.0f, 2000);  // 2.9 s
    double early = 0.0, late = 0.0;
    // Compares the first and last 0.1 s. Absolute values keep the two halves of a swing from
    // cancelling out.
    for (int i = 0; i < 4410; ++i) {
        early += std::fabs(v[i]);
        late += std::fabs(v[v.size() - 4410 + i]);
    }
    EXPECT_GT(early, 0.0);
    EXPECT_LT(late, early * 1e-3);
}

TEST(WaveguideMesh, WaveguideLengthsAndMaterials) {
    struct Case {
        float lengthMs;
        float delay;
    };
    // clang-format off
    const Case cases[] = {
        {625.0f / 340.0f, 81.0f},
        {1650.0f / 340.0f, 214.0f},
        {5183.6277f / 5100.0f, 45.0f},
        {0.0f, 0.0f},
    };
    // clang-format on
    for (const Case& c : cases) {
        WaveguideNode a, b;
        Waveguide w(a, b, -1.0f, c.lengthMs);
        // At 44.1 samples per millisecond, 625/340 ms are 81.07 samples and give 81, while the
        // third case is 44.82 and gives 45: the delay is rounded to nearest, not cut off.
        EXPECT_EQ(w.aToB.delay, c.delay) << c.lengthMs;
        EXPECT_EQ(w.bToA.delay, c.delay);
        // Both nodes point at the same line inside `w`, one as its receiver and the other as its
        // sender.
        EXPECT_EQ(a.incoming[0], &w.bToA);
        EXPECT_EQ(b.outgoing[0], &w.bToA);
    }
    EXPECT_EQ(speedOfSound(0), 340.0f);
    EXPECT_EQ(speedOfSound(7), 5100.0f);
    EXPECT_EQ(speedOfSound(8), 5250.0f);
    EXPECT_EQ(speedOfSound(20), 5250.0f);
}

}  // namespace
}  // namespace audio::modules
