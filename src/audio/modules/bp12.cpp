// Cookbook band-pass (constant skirt gain): b = Q α · (1, 0, -1), normalised by a0.
#include "audio/modules/bp12.h"

namespace audio::modules {

Biquad::Coefficients BP12::computeCoefficients(float cutoffHz, float q) const {
    const Terms t = terms(cutoffHz, q);
    const double b = q * t.alpha * t.inva0;
    return {static_cast<float>(2.0 * t.cosw * t.inva0), static_cast<float>((t.alpha - 1.0) * t.inva0),
            static_cast<float>(b), 0.0f, static_cast<float>(-b)};
}

}  // namespace audio::modules
