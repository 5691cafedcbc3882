// Second-order notch: silence at the cutoff, unity gain far from it; Q sets how narrow the
// notch is. Audio-EQ cookbook design.
#pragma once

#include "audio/modules/biquad.h"

namespace audio::modules {

class Notch final : public Biquad {
public:
    Notch() : Biquad("Notch") { applyDefaults(); }
    std::string label() const override { return "Notch"; }
    Coefficients computeCoefficients(float cutoffHz, float q) const override;
};

}  // namespace audio::modules
