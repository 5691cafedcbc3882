// The loudness follower: a bit-exact stereo pass-through whose level follows the bass of the
// music with a 10 ms attack and a 200 ms release, relative to the range heard so far.
#include "audio/modules/triplefollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/testmodules.h"

namespace audio::modules {
namespace {

using support::StereoSignal;

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

std::pair<float, float> tone(long n, float hz, float amplitude) {
    const float v = amplitude * std::sin(TWO_PI * hz * static_cast<float>(n) / SAMPLE_RATE_F);
    return {v, v};
}

// Runs blocks [first, first + count) and answers the next block number.
int run(AudioModule& sink, int first, int count) {
    for (int t = first; t < first + count; ++t) sink.processBlock(t);
    return first + count;
}

int blocksFor(double seconds) { return static_cast<int>(std::lround(seconds * BLOCK_RATE_D)); }

struct TripleFollowerTest : ::testing::Test {
    StereoSignal source{[](long n) { return tone(n, 50.0f, 0.5f); }};
    TripleFollower follower;
    TripleFollowerTest() { follower.in.connect(source.out.data()); }
};

TEST_F(TripleFollowerTest, PassesStereoThroughBitForBit) {
    source.setSignal([](long n) {
        // Distinct channels, values beyond [-1, 1], a denormal and negative zero.
        const float specials[] = {1e-40f, -0.0f, 3.5f, -7.25f};
        return std::pair{n % 17 == 0 ? specials[(n / 17) % 4] : std::sin(0.01f * n), std::cos(0.37f * n) * 2.0f};
    });
    for (int t = 0; t < 20; ++t) {
        follower.processBlock(t);
        const auto& in = static_cast<const StereoAnalogData&>(*source.out.data());
        const auto& out = static_cast<const StereoAnalogData&>(*follower.out.data());
        ASSERT_EQ(std::memcmp(in.left.data(), out.left.data(), sizeof in.left), 0) << "block " << t;
        ASSERT_EQ(std::memcmp(in.right.data(), out.right.data(), sizeof in.right), 0) << "block " << t;
    }
}

TEST_F(TripleFollowerTest, LevelIsZeroBeforeTheFirstBlock) {
    EXPECT_EQ(follower.level(), 0.0f);
    follower.processBlock(0);
    EXPECT_EQ(follower.level(), 0.0f) << "one block: highest equals lowest";
}

TEST_F(TripleFollowerTest, LevelFallsWithTheReleaseAfterLoudMusic) {
    int t = run(follower, 0, blocksFor(1.0));
    EXPECT_GT(follower.level(), 0.9f) << "the loudest passage so far";

    // Silence: the envelope decays as e^(-t / 200 ms), and level is smoothstep of that ratio.
    source.setSignal([](long) { return std::pair{0.0f, 0.0f}; });
    // clang-format off
    const struct {
        double seconds;
        float tolerance;
    } checkpoints[] = {
        {0.1, 0.06},
        {0.2, 0.05},
        {0.4, 0.03},
        {1.0, 0.01},
    };
    // clang-format on
    double elapsed = 0.0;
    float previous = follower.level();
    for (const auto& c : checkpoints) {
        t = run(follower, t, blocksFor(c.seconds - elapsed));
        elapsed = c.seconds;
        const float r = std::exp(static_cast<float>(-c.seconds / 0.2));
        const float expected = r * r * (3.0f - 2.0f * r);
        EXPECT_NEAR(follower.level(), expected, c.tolerance) << "after " << c.seconds << " s of silence";
        EXPECT_LT(follower.level(), previous);
        previous = follower.level();
    }
}

TEST_F(TripleFollowerTest, AttackReachesTheLoudLevelWithinTensOfMilliseconds) {
    int t = run(follower, 0, blocksFor(1.0));
    source.setSignal([](long) { return std::pair{0.0f, 0.0f}; });
    t = run(follower, t, blocksFor(2.0));
    ASSERT_LT(follower.level(), 0.01f);
    // The 10 ms attack (behind the low-pass's few milliseconds of delay) against the 200 ms
    // release above: the loud level is back within a few tens of milliseconds.
    source.setSignal([](long n) { return tone(n, 50.0f, 0.5f); });
    // clang-format off
    const struct {
        double seconds;
        float low, high;
    } checkpoints[] = {
        {0.003, 0.0f, 0.05f},
        {0.015, 0.2f, 0.7f},
        {0.05, 0.9f, 1.0f},
    };
    // clang-format on
    double elapsed = 0.0;
    for (const auto& c : checkpoints) {
        t = run(follower, t, blocksFor(c.seconds - elapsed));
        elapsed = c.seconds;
        EXPECT_GE(follower.level(), c.low) << c.seconds << " s into the loud part";
        EXPECT_LE(follower.level(), c.high) << c.seconds << " s into the loud part";
    }
}

TEST_F(TripleFollowerTest, FollowsBassNotTreble) {
    int t = run(follower, 0, blocksFor(0.5));
    const float bass = follower.level();
    source.setSignal([](long n) { return tone(n, 5000.0f, 0.5f); });
    t = run(follower, t, blocksFor(1.0));
    EXPECT_GT(bass, 0.9f);
    EXPECT_LT(follower.level(), 0.01f) << "a treble tone as loud as the bass barely registers";

    // Out-of-phase channels cancel in the mid signal the follower listens to.
    source.setSignal([](long n) {
        const auto [l, r] = tone(n, 50.0f, 0.5f);
        return std::pair{l, -r};
    });
    run(follower, t, blocksFor(0.5));
    EXPECT_LT(follower.level(), 0.01f);
}

TEST_F(TripleFollowerTest, LevelStaysInUnitRangeForAnySignal) {
    const std::function<std::pair<float, float>(long)> signals[] = {
        [](long n) { return tone(n, 30.0f, 100.0f); },
        [](long n) {
            return std::pair{n % 2 ? 1.0f : -1.0f, 1.0f};
        },
        [](long) {
            return std::pair{1.0f, 1.0f};
        },
        [](long n) { return tone(n, 80.0f, 1e-6f); },
    };
    int t = 0;
    for (const auto& s : signals) {
        source.setSignal(s);
        for (int i = 0; i < blocksFor(0.3); ++i) {
            follower.processBlock(t++);
            ASSERT_GE(follower.level(), 0.0f);
            ASSERT_LE(follower.level(), 1.0f);
        }
    }
}

}  // namespace
}  // namespace audio::modules
