// Second-order low-pass (-12 dB per octave above the cutoff; gain Q at the cutoff, so 0.707 at
// the flattest Q = 0.707, and resonant above it). Audio-EQ cookbook design.
#pragma once

#include "audio/modules/biquad.h"

namespace audio::modules {

class LP12 final : public Biquad {
public:
    LP12() : Biquad("LP12") { applyDefaults(); }
    std::string label() const override { return "lp12"; }
    Coefficients computeCoefficients(float cutoffHz, float q) const override;
};

}  // namespace audio::modules
