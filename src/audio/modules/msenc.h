// Mid/side encoder: M = (L + R) / √2 is what both sides share, S = (L − R) / √2 what differs.
// Processing M and S apart (widening, narrowing) and decoding with MSDec is lossless.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class MSEnc final : public AudioModule {
public:
    MSEnc() : AudioModule("MSEnc") { applyDefaults(); }

    void process() override;

    InputPin in{*this, "IN", bits(AudioDataType::STEREO)};
    OutputPin m{*this, "M", AudioDataType::AUDIO};
    OutputPin s{*this, "S", AudioDataType::AUDIO};
};

}  // namespace audio::modules
