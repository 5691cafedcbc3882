#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "util/random.h"

namespace {

constexpr std::uint32_t MULTIPLIER = 1664525u, INCREMENT = 1013904223u;

// The state whose next step lands on `target`: the multiplier is odd, so it has an inverse
// modulo 2^32 (Newton's iteration doubles the correct low bits each round).
std::uint32_t stateBefore(std::uint32_t target) {
    std::uint32_t inverse = MULTIPLIER;
    for (int i = 0; i < 5; ++i) inverse *= 2u - MULTIPLIER * inverse;
    return (target - INCREMENT) * inverse;
}

class Random : public ::testing::Test {
protected:
    void SetUp() override { saved_ = util::randomState(); }
    void TearDown() override { util::setRandomState(saved_); }
    std::uint32_t saved_ = 0;
};

}  // namespace

TEST_F(Random, SequenceStartsFromZeroState) {
    util::setRandomState(0);
    EXPECT_EQ(util::random(), static_cast<float>(1013904223.0 / 4294967296.0));
    const std::uint32_t second = 1013904223u * MULTIPLIER + INCREMENT;
    EXPECT_EQ(util::random(), static_cast<float>(second / 4294967296.0));
    EXPECT_EQ(util::randomState(), second);

    // Restoring a state replays the sequence from there.
    util::setRandomState(12345);
    const float a = util::random(), b = util::random();
    util::setRandomState(12345);
    EXPECT_EQ(util::random(), a);
    EXPECT_EQ(util::random(), b);
}

TEST_F(Random, StaysBelowOneNearTheTopOfTheRange) {
    const float belowOne = std::nextafter(1.0f, 0.0f);
    // clang-format off
    struct Case {
        std::uint32_t state;
        float expected;
    } cases[] = {
        {0xFFFFFFFFu, belowOne},  // rounds to 1.0 in float
        {0xFFFFFF80u, belowOne},  // the lowest state that does
        {0xFFFFFF7Fu, belowOne},  // rounds down to it anyway
        {0x80000000u, 0.5f},
        {0u, 0.0f},
    };
    // clang-format on
    for (const Case& c : cases) {
        util::setRandomState(stateBefore(c.state));
        EXPECT_EQ(util::random(), c.expected) << std::hex << c.state;
        EXPECT_EQ(util::randomState(), c.state);
    }
}
