// One stereo block to two mono blocks: the left side on LEFT, the right on RIGHT.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Splitter final : public AudioModule {
public:
    Splitter() : AudioModule("Splitter") { applyDefaults(); }

    void process() override;
    std::string label() const override { return "Split"; }

    InputPin in{*this, "IN", bits(AudioDataType::STEREO)};
    OutputPin left{*this, "LEFT", AudioDataType::AUDIO};
    OutputPin right{*this, "RIGHT", AudioDataType::AUDIO};
};

}  // namespace audio::modules
