// A sawtooth oscillator, ramping from -1 to 1 once per period. Each output sample is the mean of
// four phase steps of a quarter sample each, which softens the jump at the wrap (a crude
// fourfold oversampling against aliasing).
#pragma once

#include "audio/modules/oscillator.h"

namespace audio::modules {

class Saw final : public Oscillator {
public:
    Saw();

    void process() override;

    // In [-1, 1].
    float phase() const { return phase_; }

private:
    float phase_ = 0.0f;
};

}  // namespace audio::modules
