// Cookbook notch: b = (1, -2 cos w, 1), normalised by a0.
#include "audio/modules/notch.h"

namespace audio::modules {

Biquad::Coefficients Notch::computeCoefficients(float cutoffHz, float q) const {
    const Terms t = terms(cutoffHz, q);
    return {static_cast<float>(2.0 * t.cosw * t.inva0), static_cast<float>((t.alpha - 1.0) * t.inva0),
            static_cast<float>(t.inva0), static_cast<float>(-2.0 * t.cosw * t.inva0), static_cast<float>(t.inva0)};
}

}  // namespace audio::modules
