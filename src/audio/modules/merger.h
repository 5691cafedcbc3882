// Two mono blocks to one stereo block: LEFT becomes the left side, RIGHT the right.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Merger final : public AudioModule {
public:
    Merger() : AudioModule("Merger") { applyDefaults(); }

    void process() override;
    std::string label() const override { return "Merge"; }

    // Both required: with either unconnected the output is silent.
    InputPin left{*this, "LEFT", bits(AudioDataType::AUDIO)};
    InputPin right{*this, "RIGHT", bits(AudioDataType::AUDIO)};
    OutputPin out{*this, "OUT", AudioDataType::STEREO};
};

}  // namespace audio::modules
