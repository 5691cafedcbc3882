// Rotates the stereo image: (L, R) turned by ANGLE radians in the left/right plane. π/2 gives
// (−R, L); small angles shift the image and exchange some of the sides.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class StereoRotater final : public AudioModule {
public:
    StereoRotater() : AudioModule("StereoRotater") { applyDefaults(); }

    void process() override;

    InputPin in{*this, "IN", bits(AudioDataType::STEREO)};
    // Radians, per block or per sample; any value.
    InputPin angle{*this, "ANGLE", AudioDataType::FLOAT | AudioDataType::AUDIO, "radians", "any"};
    OutputPin out{*this, "OUT", AudioDataType::STEREO};
};

}  // namespace audio::modules
