// A low-frequency sine computed once per block, for slow modulation (filter sweeps, vibrato,
// tremolo): one float per block, DC + GAIN · sin(phase).
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class LFO final : public AudioModule {
public:
    LFO();

    void process() override;

    // Depth: the swing around DC; 1 unconnected.
    InputPin gain{*this, "GAIN", AudioDataType::FLOAT | AudioDataType::VOID, "", "any; 1 unconnected"};
    // Rate in Hz; useful up to a few tens of Hz (one value per 1.45 ms block).
    InputPin freq{*this, "FREQ", bits(AudioDataType::FLOAT), "Hz", "any; useful up to a few tens (one value a block)"};
    // Centre value; 0 unconnected.
    InputPin dc{*this, "DC", AudioDataType::FLOAT | AudioDataType::VOID, "", "any; 0 unconnected"};
    OutputPin out{*this, "OUT", AudioDataType::FLOAT, "", "DC - GAIN to DC + GAIN"};

    // Radians, advanced before each output.
    double phase() const { return phase_; }

private:
    double phase_ = 0.0;
};

}  // namespace audio::modules
