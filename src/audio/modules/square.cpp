// Pulse wave from a phase in [0, 1) compared with the width threshold.
#include "audio/modules/square.h"

#include <algorithm>
#include <cmath>

#include "audio/inputvalues.h"

namespace audio::modules {

namespace {

inline float pulse(float& p, float inc, float threshold, float high, float low) {
    const float y = p < threshold ? high : low;
    p += inc;
    if (p > 1.0f) p -= 1.0f;
    if (p < 0.0f) p += 1.0f;  // a negative frequency runs the period backwards
    return y;
}

}  // namespace

Square::Square() : Oscillator("Square", "1 - PWM high, -(1 + PWM) low (-2 to 2), times GAIN") { applyDefaults(); }

void Square::process() {
    float d = floatOr(pwm, 0.0f);
    d = d == d ? std::clamp(d, -1.0f, 1.0f) : 0.0f;
    const float threshold = 0.5f * d + 0.5f;
    const float high = 1.0f - d;
    const float low = -(1.0f + d);

    float* y = samplesOf(out.data());
    float p = phase_;
    if (const FloatData* f = floatData(freq)) {
        const float inc = f->value * SAMPLE_PERIOD_F;
        for (int n = 0; n < BLOCK_SIZE; ++n) y[n] = pulse(p, inc, threshold, high, low);
    } else {
        const float* hz = audioData(freq)->samples.data();
        for (int n = 0; n < BLOCK_SIZE; ++n) y[n] = pulse(p, hz[n] * SAMPLE_PERIOD_F, threshold, high, low);
    }
    // A step beyond a whole period leaves the phase out of [0, 1]: fold it back, restart a NaN.
    if (!(p >= 0.0f && p <= 1.0f)) {
        p -= std::floor(p);
        if (!(p >= 0.0f && p < 1.0f)) p = 0.0f;
    }
    phase_ = p;
    applyGain();
}

}  // namespace audio::modules
