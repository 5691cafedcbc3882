// Gains cos(π/4 ± p π/4): a quarter turn between hard left and hard right.
#include "audio/modules/simplepanner.h"

#include <cmath>
#include <numbers>

#include "audio/inputvalues.h"

namespace audio::modules {

// Scales each side of a stereo block by its own cosine gain and never mixes the sides, so panning
// fades one side out instead of moving its sound across. A constant PAN costs two cosines a block,
// a PAN given per sample two for each sample.
void SimplePanner::process() {
    constexpr float QUARTER = std::numbers::pi_v<float> / 4.0f;
    const StereoAnalogData& x = *stereoData(in);
    StereoAnalogData& y = stereoOf(out.data());
    if (const FloatData* constant = floatData(pan)) {
        // At PAN 0.5, gl is cos(3π/8) = 0.383 and gr is cos(π/8) = 0.924; their squares, 0.146 and
        // 0.854, add to 1.
        const float gl = std::cos(QUARTER + constant->value * QUARTER);
        const float gr = std::cos(QUARTER - constant->value * QUARTER);
        for (int n = 0; n < BLOCK_SIZE; ++n) {
            y.left[n] = x.left[n] * gl;
            y.right[n] = x.right[n] * gr;
        }
    } else {
        const float* p = audioData(pan)->samples.data();
        for (int n = 0; n < BLOCK_SIZE; ++n) {
            y.left[n] = x.left[n] * std::cos(QUARTER + p[n] * QUARTER);
            y.right[n] = x.right[n] * std::cos(QUARTER - p[n] * QUARTER);
        }
    }
}

}  // namespace audio::modules
