// The metronome: where its beats fall, that none are lost over a minute, and that absurd tempos
// neither stall a block nor flood it past its ring.
#include "audio/modules/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/audiodata.h"

namespace audio::modules {
namespace {

// Block indexes (from 0) of the beats over `blocks` blocks, one entry per beat.
std::vector<int> beats(Clock& clock, int blocks) {
    std::vector<int> at;
    for (int t = 0; t < blocks; ++t) {
        clock.processBlock(t);
        const int n = static_cast<const MessageData&>(*clock.clk.data()).size();
        for (int i = 0; i < n; ++i) at.push_back(t);
    }
    return at;
}

TEST(Clock, BeatsFallOnTimeAndNoneAreLost) {
    struct Case {
        float bpm;  // NaN: unconnected
        int firstBlock;
    };
    // clang-format off
    const Case cases[] = {
        {NAN, 318},
        {130.0f, 318},
        {110.0f, 375},
        {60.0f, 689},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm);
        Clock clock;
        FloatData tempo;
        tempo.value = c.bpm;
        if (!std::isnan(c.bpm)) clock.tempo.connect(&tempo);
        const double bpm = std::isnan(c.bpm) ? 130.0 : c.bpm;
        const int minute = static_cast<int>(60.0 * BLOCK_RATE_D);  // 41343 blocks
        const std::vector<int> at = beats(clock, minute + 1);
        ASSERT_FALSE(at.empty());
        EXPECT_EQ(at.front(), c.firstBlock) << "the first block whose elapsed time exceeds a period";
        EXPECT_EQ(static_cast<int>(at.size()), static_cast<int>((minute + 1) * BLOCK_PERIOD_D * bpm / 60.0));
        for (std::size_t k = 0; k < at.size(); ++k) {
            const double ideal = (k + 1) * 60.0 / bpm * BLOCK_RATE_D;  // in blocks
            ASSERT_NEAR(at[k], ideal, 1.0) << "beat " << k << " drifted";
        }
    }
}

TEST(Clock, AbsurdTemposStayBounded) {
    struct Case {
        float bpm;
        int beatsPerBlock;
    };
    // clang-format off
    const Case cases[] = {
        {0.0f, 0},
        {-120.0f, 0},
        {NAN, 0},
        {INFINITY, 0},
        {1e9f, 15},
        {1e6f, 15},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm);
        Clock clock;
        FloatData tempo;
        tempo.value = c.bpm;
        clock.tempo.connect(&tempo);
        for (int t = 0; t < 100; ++t) {
            clock.processBlock(t);
            const int n = static_cast<const MessageData&>(*clock.clk.data()).size();
            ASSERT_EQ(n, c.beatsPerBlock) << "block " << t;
        }
        EXPECT_TRUE(std::isfinite(clock.elapsed()));
    }
}

}  // namespace
}  // namespace audio::modules
