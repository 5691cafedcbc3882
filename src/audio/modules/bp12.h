// Second-order band-pass with constant skirt gain: the peak at the cutoff has gain Q, the skirts
// fall at 6 dB per octave on both sides. Audio-EQ cookbook design.
#pragma once

#include "audio/modules/biquad.h"

namespace audio::modules {

class BP12 final : public Biquad {
public:
    BP12() : Biquad("BP12") { applyDefaults(); }
    std::string label() const override { return "bp12"; }
    Coefficients computeCoefficients(float cutoffHz, float q) const override;
};

}  // namespace audio::modules
