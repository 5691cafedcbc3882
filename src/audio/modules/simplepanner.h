// Constant-power panning of a stereo signal: PAN −1 keeps only the left side, 0 both at 0.7071
// (−3 dB), 1 only the right; left² + right² gains add to 1 everywhere between.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class SimplePanner final : public AudioModule {
public:
    SimplePanner() : AudioModule("SimplePanner") { applyDefaults(); }

    void process() override;
    std::string label() const override { return "Pan"; }

    InputPin in{*this, "IN", bits(AudioDataType::STEREO)};
    // −1 (left) … 1 (right), per block or per sample; beyond, the gains keep following the
    // cosines (a side turns negative), as for any angle.
    InputPin pan{*this, "PAN", AudioDataType::FLOAT | AudioDataType::AUDIO, "",
                 "-1 (left only) to 1 (right only); beyond, the gains follow the cosines"};
    OutputPin out{*this, "OUT", AudioDataType::STEREO};
};

}  // namespace audio::modules
