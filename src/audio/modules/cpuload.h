// A load generator for measuring the engine: each sample costs a loop of IN steps (an XOR
// reduction 0 ^ 1 ^ ... ^ (N - 1)) whose result, scaled by 1 / (2^31 - 1), is the output. The
// steps are clamped to MAX_STEPS: enough to overload any real-time budget, while one block still
// takes milliseconds, not minutes.
#pragma once

#include <cstdint>

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class CPULoad final : public AudioModule {
public:
    CPULoad();

    // 65536 steps a sample, 4 million a block: several times a block's 1.45 ms on a desktop core.
    static constexpr std::int32_t MAX_STEPS = 65536;

    void process() override;

    // Steps per sample, rounded; 0 or less (or NaN) is none, more than MAX_STEPS is MAX_STEPS.
    InputPin in{*this, "IN", bits(AudioDataType::FLOAT), "steps", "0 to 65536 a sample (rounded; clamped)"};
    // The reduction's value, tiny but not silent: 0 for N = 0 or 1.
    OutputPin out{*this, "OUT", AudioDataType::AUDIO, "", "0 to 1 (tiny)"};
};

}  // namespace audio::modules
