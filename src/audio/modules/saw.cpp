// Sawtooth by four quarter-sample phase steps per output sample.
//
// With one frequency for the block, sub-step j of the block (1 to 256) reaches p + j · inc, and
// each is wrapped on its own: the block is computed in closed form, which the compiler
// vectorises, instead of 256 additions each waiting for the one before (the whole cost of a
// voice's saw). The closed form is nearer the exact phase than the serial float sum, from which
// it differs by that sum's rounding. A frequency per sample keeps the serial steps.
#include "audio/modules/saw.h"

#include <array>
#include <cmath>

#include "audio/constants.h"
#include "audio/inputvalues.h"
#include "audio/vectorclones.h"

namespace audio::modules {

namespace {

// A quarter of a sample's phase advance per Hz: the phase spans 2 per period, so f / 88200.
constexpr float STEP_PER_HZ = 0.5f / SAMPLE_RATE_F;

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

// 0, 1, ..., 63: the samples of a block, as floats.
constexpr auto SAMPLES = [] {
    std::array<float, BLOCK_SIZE> samples{};
    for (std::size_t n = 0; n < samples.size(); ++n) samples[n] = static_cast<float>(n);
    return samples;
}();

// x wrapped by whole periods of 2 as the serial steps wrap it: into (-1, 1] on the way up (a
// phase of exactly 1 stays), into [-1, 1) on the way down.
template <bool UP>
[[gnu::always_inline]] inline float wrap(float x) {
    return UP ? x - 2.0f * std::ceil((x - 1.0f) * 0.5f) : x - 2.0f * std::floor((x + 1.0f) * 0.5f);
}

// Inlined into each vector version of sawBlock, so that it is built for that processor too.
// With a gain block, each sample is multiplied by its gain as it is made, as applyGain would
// after: the same products, one pass less.
template <bool UP>
[[gnu::always_inline]] inline float sawSteps(float* __restrict y, float p, float inc, const float* __restrict gain) {
    // Sub-step k of sample n from the block's start, each wrapped on its own, summed in registers
    // sample by sample: one pass, without the four rows of sub-steps in memory.
    const float step = 4.0f * inc;
    const float start0 = p + 1.0f * inc, start1 = p + 2.0f * inc, start2 = p + 3.0f * inc, start3 = p + 4.0f * inc;
    auto mean = [&](int n) {
        const float at = SAMPLES[static_cast<std::size_t>(n)] * step;
        return (((wrap<UP>(start0 + at) + wrap<UP>(start1 + at)) + wrap<UP>(start2 + at)) + wrap<UP>(start3 + at)) *
               0.25f;
    };
    if (gain != nullptr) {
        for (int n = 0; n < BLOCK_SIZE; ++n) y[n] = mean(n) * gain[n];
    } else {
        for (int n = 0; n < BLOCK_SIZE; ++n) y[n] = mean(n);
    }
    return wrap<UP>(p + static_cast<float>(4 * BLOCK_SIZE) * inc);
}

// y[n] = the mean of the four sub-steps of sample n from phase p at inc a sub-step, times
// gain[n] where there is a gain block; answers the phase after the block.
QL_VECTOR_CLONES
float sawBlock(float* __restrict y, float p, float inc, const float* __restrict gain) {
    return inc >= 0.0f ? sawSteps<true>(y, p, inc, gain) : sawSteps<false>(y, p, inc, gain);
}

}  // namespace

Saw::Saw() : Oscillator("Saw", "-1 to 1, times GAIN") { applyDefaults(); }

void Saw::process() {
    float* y = samplesOf(out.data());
    float p = phase_;
    if (const FloatData* f = floatData(freq)) {
        const AnalogData* g = audioData(gain);
        p = sawBlock(y, p, f->value * STEP_PER_HZ, g != nullptr ? g->samples.data() : nullptr);
        phase_ = foldPhase(p);
        if (g == nullptr) applyGain();
        return;
    }
    const float* hz = audioData(freq)->samples.data();
    for (int n = 0; n < BLOCK_SIZE; ++n) y[n] = fourSteps(p, hz[n] * STEP_PER_HZ);
    phase_ = foldPhase(p);
    applyGain();
}

}  // namespace audio::modules
