// Samples an audio signal once per block: the first sample becomes a control value.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Hold final : public AudioModule {
public:
    Hold();

    void process() override;

    InputPin in{*this, "IN", bits(AudioDataType::AUDIO)};
    // Sample 0 of IN's block.
    OutputPin out{*this, "OUT", AudioDataType::FLOAT, "", "sample 0 of IN's block"};
};

}  // namespace audio::modules
