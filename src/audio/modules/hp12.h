// Second-order high-pass (-12 dB per octave below the cutoff; gain Q at the cutoff). Blocks DC.
// Audio-EQ cookbook design.
#pragma once

#include "audio/modules/biquad.h"

namespace audio::modules {

class HP12 final : public Biquad {
public:
    HP12() : Biquad("HP12") { applyDefaults(); }
    std::string label() const override { return "hp12"; }
    Coefficients computeCoefficients(float cutoffHz, float q) const override;
};

}  // namespace audio::modules
