// Sine by recurrence (block-constant frequency) or direct evaluation (per-sample frequency). The
// recurrence runs in double: in single precision its rounding error grows with the block and
// shows as a step at low frequencies, where 2 cos(w) is closest to 2.
#include "audio/modules/sine.h"

#include <cmath>

#include "audio/inputvalues.h"

namespace audio::modules {

Sine::Sine() : Oscillator("Sine", "-1 to 1, times GAIN") { applyDefaults(); }

// Writes a·sin(p + n w) for n = 0..63 into y, starting from sin(p), by the recurrence.
void sineBlock(float* y, double p, double w, double a) {
    const double k = 2.0 * std::cos(w);
    double y1 = std::sin(p - w);
    double y2 = std::sin(p - 2.0 * w);
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        const double y0 = k * y1 - y2;
        y[n] = static_cast<float>(a * y0);
        y2 = y1;
        y1 = y0;
    }
}

void Sine::process() {
    float* y = samplesOf(out.data());
    double p = phase_;
    if (const FloatData* f = floatData(freq)) {
        const double w = f->value * RADIANS_PER_HZ;
        if (f->value < HIGHEST_HZ) {
            sineBlock(y, p, w, 1.0);
        } else {
            for (int n = 0; n < BLOCK_SIZE; ++n) y[n] = 0.0f;
        }
        p += BLOCK_SIZE * w;
    } else {
        const float* hz = audioData(freq)->samples.data();
        for (int n = 0; n < BLOCK_SIZE; ++n) {
            y[n] = static_cast<float>(std::sin(p));
            p += hz[n] * RADIANS_PER_HZ;
        }
    }
    phase_ = wrapPhase(p, SINE_PHASE_WRAP);
    applyGain();
}

}  // namespace audio::modules
