// White noise from a multiplicative congruential generator. The generator's 23 low bits become
// the mantissa of a float in [2, 4), so each sample costs a multiply, a mask and a subtraction.
#pragma once

#include <cstdint>

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class WhiteNoise final : public AudioModule {
public:
    WhiteNoise();

    void process() override;

    // Level per sample; required (unconnected, the noise is silent). Samples lie in [-GAIN, GAIN).
    InputPin gain{*this, "GAIN", bits(AudioDataType::AUDIO), "", "any, a value a sample; required"};
    OutputPin out{*this, "OUT", AudioDataType::AUDIO, "", "-GAIN to GAIN"};

private:
    std::uint32_t word_ = 1;
};

}  // namespace audio::modules
