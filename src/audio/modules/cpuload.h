// A load generator for measuring the engine: each sample costs a loop of IN steps (an XOR
// reduction 0 ^ 1 ^ ... ^ (N - 1)) whose result, scaled by 1 / (2^31 - 1), is the output.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class CPULoad final : public AudioModule {
public:
    CPULoad();

    void process() override;

    // Steps per sample, rounded; 0 or less (or NaN) is none.
    InputPin in{*this, "IN", bits(AudioDataType::FLOAT)};
    // The reduction's value, tiny but not silent: 0 for N = 0 or 1.
    OutputPin out{*this, "OUT", AudioDataType::AUDIO};
};

}  // namespace audio::modules
