// Four sine partials, each by the recurrence of Sine when the fundamental is constant over the
// block and by one sin per sample when it is given per sample.
#include "audio/modules/modeosc.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"
#include "audio/modules/sine.h"

namespace audio::modules {

ModeOsc::ModeOsc() : Oscillator("ModeOsc", "up to the sum of the modes' Gk (in size), times GAIN") { applyDefaults(); }

void ModeOsc::process() {
    float* y = samplesOf(out.data());
    fillBlock(y, 0.0f);
    const InputPin* ratios[MODES] = {&f0, &f1, &f2, &f3};
    const InputPin* amplitudes[MODES] = {&g0, &g1, &g2, &g3};
    const FloatData* constant = floatData(freq);
    const float* perSample = constant != nullptr ? nullptr : audioData(freq)->samples.data();
    std::array<float, BLOCK_SIZE> partial;

    for (std::size_t k = 0; k < MODES; ++k) {
        const FloatData* ratioData = floatData(*ratios[k]);
        if (ratioData == nullptr) continue;
        const double r = ratioData->value;
        const double a = floatOr(*amplitudes[k], 1.0f);
        double p = phases_[k];
        if (constant != nullptr) {
            const double hz = constant->value * r;
            const double w = hz * RADIANS_PER_HZ;
            if (hz < Sine::HIGHEST_HZ) {
                sineBlock(partial.data(), p, w, a);
                addBlock(y, partial.data());
            }
            p += BLOCK_SIZE * w;
        } else {
            for (int n = 0; n < BLOCK_SIZE; ++n) {
                y[n] += static_cast<float>(a * std::sin(p));
                p += perSample[n] * r * RADIANS_PER_HZ;
            }
        }
        phases_[k] = wrapPhase(p, SINE_PHASE_WRAP);
    }
    applyGain();
}

}  // namespace audio::modules
