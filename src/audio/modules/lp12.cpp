// Cookbook low-pass: b = (1 - cos w) / 2 · (1, 2, 1), normalised by a0.
#include "audio/modules/lp12.h"

namespace audio::modules {

Biquad::Coefficients LP12::computeCoefficients(float cutoffHz, float q) const {
    const Terms t = terms(cutoffHz, q);
    const double b = (1.0 - t.cosw) / 2.0 * t.inva0;
    return {static_cast<float>(2.0 * t.cosw * t.inva0), static_cast<float>((t.alpha - 1.0) * t.inva0),
            static_cast<float>(b), static_cast<float>(2.0 * b), static_cast<float>(b)};
}

}  // namespace audio::modules
