// Mid/side decoder, the inverse of MSEnc: left = (M + S) / √2, right = (M − S) / √2. Its stereo
// output is named "IN" (it is what goes into the next stage).
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class MSDec final : public AudioModule {
public:
    MSDec() : AudioModule("MSDec") { applyDefaults(); }

    void process() override;

    // Both required: with either unconnected the output is silent.
    InputPin m{*this, "M", bits(AudioDataType::AUDIO)};
    InputPin s{*this, "S", bits(AudioDataType::AUDIO)};
    OutputPin out{*this, "IN", AudioDataType::STEREO};
};

}  // namespace audio::modules
