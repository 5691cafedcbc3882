// Sawtooth by four quarter-sample phase steps per output sample.
#include "audio/modules/saw.h"

#include <cmath>

#include "audio/inputvalues.h"

namespace audio::modules {

namespace {

// A quarter of a sample's phase advance per Hz: the phase spans 2 per period, so f / 88200.
constexpr float STEP_PER_HZ = 1.1337868e-5f;

// Four sub-steps from p, each wrapped into [-1, 1]; answers their mean and leaves p on the last.
inline float fourSteps(float& p, float inc) {
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
        p += inc;
        if (p > 1.0f) p -= 2.0f;
        if (p < -1.0f) p += 2.0f;
        sum += p;
    }
    return sum * 0.25f;
}

// A step larger than a period leaves the phase out of range after one wrap: fold it back (and
// restart a phase that a non-finite frequency made NaN).
inline float foldPhase(float p) {
    if (p >= -1.0f && p <= 1.0f) return p;
    p = std::remainder(p, 2.0f);
    return p == p ? p : 0.0f;
}

}  // namespace

Saw::Saw() : Oscillator("Saw", "-1 to 1, times GAIN") { applyDefaults(); }

void Saw::process() {
    float* y = samplesOf(out.data());
    float p = phase_;
    if (const FloatData* f = floatData(freq)) {
        const float inc = f->value * STEP_PER_HZ;
        for (int n = 0; n < BLOCK_SIZE; ++n) y[n] = fourSteps(p, inc);
    } else {
        const float* hz = audioData(freq)->samples.data();
        for (int n = 0; n < BLOCK_SIZE; ++n) y[n] = fourSteps(p, hz[n] * STEP_PER_HZ);
    }
    phase_ = foldPhase(p);
    applyGain();
}

}  // namespace audio::modules
