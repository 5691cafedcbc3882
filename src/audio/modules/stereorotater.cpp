// A plane rotation per sample: left' = L cos a − R sin a, right' = L sin a + R cos a.
#include "audio/modules/stereorotater.h"

#include <cmath>

#include "audio/inputvalues.h"

namespace audio::modules {

void StereoRotater::process() {
    const StereoAnalogData& x = *stereoData(in);
    StereoAnalogData& y = stereoOf(out.data());
    if (const FloatData* constant = floatData(angle)) {
        const float c = std::cos(constant->value);
        const float s = std::sin(constant->value);
        for (int n = 0; n < BLOCK_SIZE; ++n) {
            y.left[n] = x.left[n] * c - x.right[n] * s;
            y.right[n] = x.left[n] * s + x.right[n] * c;
        }
    } else {
        const float* a = audioData(angle)->samples.data();
        for (int n = 0; n < BLOCK_SIZE; ++n) {
            const float c = std::cos(a[n]);
            const float s = std::sin(a[n]);
            y.left[n] = x.left[n] * c - x.right[n] * s;
            y.right[n] = x.left[n] * s + x.right[n] * c;
        }
    }
}

}  // namespace audio::modules
