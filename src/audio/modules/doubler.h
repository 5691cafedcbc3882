// Mono to stereo: the same block on both sides.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Doubler final : public AudioModule {
public:
    Doubler() : AudioModule("Doubler") { applyDefaults(); }

    void process() override;
    std::string label() const override { return "d"; }

    InputPin in{*this, "IN", bits(AudioDataType::AUDIO)};
    OutputPin out{*this, "OUT", AudioDataType::STEREO};
};

}  // namespace audio::modules
