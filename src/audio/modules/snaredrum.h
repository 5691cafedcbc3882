// A snare drum as a small waveguide network: four junctions of gain 0.8 joined by air-filled
// waveguides of 81 and 214 samples and a short metal loop of 45 samples on the third junction
// (the snares). An impulse or a burst of noise on IN makes it ring.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"
#include "audio/waveguidemesh.h"

namespace audio::modules {

class SnareDrum final : public AudioModule {
public:
    SnareDrum();

    void process() override;
    std::string label() const override { return "snare"; }

    // The excitation, entering at the first junction.
    InputPin in{*this, "IN", bits(AudioDataType::AUDIO)};
    // What reaches the fourth junction.
    OutputPin out{*this, "OUT", AudioDataType::AUDIO};

private:
    WaveguideMesh mesh_;
};

}  // namespace audio::modules
