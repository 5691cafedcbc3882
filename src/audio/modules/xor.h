// A bit-crushing combiner: each connected input is turned into a 32-bit integer (x · 2^31), the
// integers are XORed and the result turned back. Two identical inputs cancel to silence; one
// input alone comes out quantised to 31 bits.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Xor final : public AudioModule {
public:
    Xor() : AudioModule("Xor") { applyDefaults(); }

    void process() override;
    std::string label() const override { return "Xor"; }

    // Samples in [−1, 1): 1 and above read as the largest code (just under 1), −1 and below as
    // the smallest (−1), a NaN as 0.
    InputPin ch0{*this, "CH0", AudioDataType::AUDIO | AudioDataType::VOID, "",
                 "-1 to 1 (clamped; NaN reads 0), as 32-bit codes"};
    InputPin ch1{*this, "CH1", AudioDataType::AUDIO | AudioDataType::VOID, "",
                 "-1 to 1 (clamped; NaN reads 0), as 32-bit codes"};
    OutputPin out{*this, "OUT", AudioDataType::AUDIO, "", "-1 to 1"};
};

}  // namespace audio::modules
