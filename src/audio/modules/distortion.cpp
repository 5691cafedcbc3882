// Oversampled waveshaping. The four points between two input samples run from a quarter of the
// way after h-2 to h-1 itself, so the output lags the input by one sample plus the mean's half
// sample.
#include "audio/modules/distortion.h"

#include <cmath>

#include "audio/inputvalues.h"
#include "audio/utils.h"

namespace audio::modules {

void Distortion::process() {
    const float k = floatOr(drive, 0.0f) * 0.1f;
    const float* x = audioData(in)->samples.data();
    float* y = samplesOf(out.data());
    float h3 = h3_, h2 = h2_, h1 = h1_;
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        float sum = 0.0f;
        for (const float t : {0.25f, 0.5f, 0.75f, 1.0f}) sum += 10.0f * std::tanh(hermite(h3, h2, h1, x[n], t) * k);
        y[n] = sum * 0.25f;
        h3 = h2;
        h2 = h1;
        h1 = x[n];
    }
    h3_ = h3;
    h2_ = h2;
    h1_ = h1;
}

}  // namespace audio::modules
