// Pink noise (-3 dB per octave) by the stochastic rows method: five rows of white values, each
// renewed at random with its own probability, summed. Rows renewed rarely carry the low
// octaves; the thresholds and amplitudes are tuned so that the sum falls at 3 dB per octave over
// the audible range. Integer arithmetic throughout.
#pragma once

#include <array>
#include <cstdint>

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class PinkNoise final : public AudioModule {
public:
    PinkNoise();

    void process() override;

    // Level per sample; required (unconnected, the noise is silent). Samples lie within
    // [-32768, 32767] / 32767 times GAIN.
    InputPin gain{*this, "GAIN", bits(AudioDataType::AUDIO), "", "any, a value a sample; required"};
    OutputPin out{*this, "OUT", AudioDataType::AUDIO, "", "-GAIN to GAIN"};

private:
    std::array<std::int32_t, 5> rows_{};
    std::int32_t sum_ = 0;
    std::uint32_t word_ = 0;
};

}  // namespace audio::modules
