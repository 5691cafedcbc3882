// The block tanh against the C library's tanhf, bit for bit: a dense sweep over every float's bit
// pattern, the neighbourhoods of the thresholds where the library switches formulas, and the
// special values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "audio/constants.h"
#include "audio/exacttanh.h"

namespace audio {
namespace {

TEST(ExactTanh, GivesTheLibraryTanhBitForBit) {
    std::vector<float> inputs;
    const auto add = [&inputs](std::uint32_t bits) {
        inputs.push_back(std::bit_cast<float>(bits));
        inputs.push_back(std::bit_cast<float>(bits ^ 0x80000000u));
    };
    // A prime stride reaches every exponent and sign with mantissas all over their range.
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 31); bits += 1021) add(static_cast<std::uint32_t>(bits));
    // tanh's own switches (2^-55, 1, 22) and its exponential's at twice the argument (ln 2 / 2,
    // 1.5 ln 2, 2^-25, and the saturation near -88.7), each with 2048 neighbours on both sides.
    for (const std::uint32_t threshold :
         {0x24000000u, 0x3f800000u, 0x41b00000u, 0x3e317218u, 0x3f051592u, 0x32800000u, 0x4115b844u}) {
        for (std::uint32_t bits = threshold - 2048; bits <= threshold + 2048; ++bits) add(bits);
    }
    const float specials[] = {0.0f,
                              std::numeric_limits<float>::denorm_min(),
                              std::bit_cast<float>(0x007fffffu),  // the largest denormal
                              std::numeric_limits<float>::min(),
                              0.5f,
                              std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::signaling_NaN()};
    for (const float x : specials) add(std::bit_cast<std::uint32_t>(x));
    while (inputs.size() % BLOCK_SIZE != 0) inputs.push_back(0.0f);

    std::vector<float> outputs(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); i += BLOCK_SIZE) tanhBlock(&outputs[i], &inputs[i]);
    int mismatches = 0;
    for (std::size_t i = 0; i < inputs.size() && mismatches < 10; ++i) {
        const float expected = std::tanh(inputs[i]);
        if (std::isnan(expected) ? std::isnan(outputs[i])
                                 : std::bit_cast<std::uint32_t>(expected) == std::bit_cast<std::uint32_t>(outputs[i])) {
            continue;
        }
        ++mismatches;
        ADD_FAILURE() << std::hexfloat << "tanh(" << inputs[i] << ") (bits 0x" << std::hex
                      << std::bit_cast<std::uint32_t>(inputs[i]) << ") gave " << outputs[i] << ", the library "
                      << expected;
    }
}

}  // namespace
}  // namespace audio
