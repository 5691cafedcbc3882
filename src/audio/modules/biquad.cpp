// The biquad's block step: a new target set per block, reached by a linear glide of 1 % of the
// remaining distance per sample (64 % per block), and the direct-form I recursion.
#include "audio/modules/biquad.h"

#include <cmath>
#include <numbers>

#include "audio/inputvalues.h"

namespace audio::modules {

// Designs a second-order filter and runs it over one block. process limits the inputs, asks the
// subclass for new coefficients only when they changed, and filters while running_ moves toward
// target_.
Biquad::Terms Biquad::terms(float cutoffHz, float q) {
    const double w = 2.0 * std::numbers::pi * cutoffHz / 44100.0;
    const double alpha = std::sin(w) / (2.0 * q);
    return {std::cos(w), alpha, 1.0 / (1.0 + alpha)};
}

void Biquad::process() {
    float hz = floatOr(cutoff, 0.0f);
    if (hz > HIGHEST_HZ) hz = HIGHEST_HZ;
    if (!(hz >= 0.0f)) hz = 0.0f;
    float resonance = floatOr(q, 0.0f);
    // The negated test also catches NaN, which fails every ordered comparison.
    if (!(resonance >= LOWEST_Q)) resonance = LOWEST_Q;

    // Both remembered values start at -1, outside the limited ranges, so the first block always
    // computes a design.
    if (hz != targetHz_ || resonance != targetQ_) {
        target_ = computeCoefficients(hz, resonance);
        targetHz_ = hz;
        targetQ_ = resonance;
    }
    const Coefficients target = target_;
    // The first block starts on its target, so all steps are zero and nothing glides from the
    // pass-through defaults.
    if (!set_) {
        running_ = target;
        set_ = true;
    }
    Coefficients c = running_;
    // Steps stay fixed for the block: a gap of 1.0 shrinks to 0.36, then about 0.13 after the
    // next.
    const float df1 = (target.f1 - c.f1) * 0.01f;
    const float df2 = (target.f2 - c.f2) * 0.01f;
    const float db0 = (target.b0 - c.b0) * 0.01f;
    const float db1 = (target.b1 - c.b1) * 0.01f;
    const float db2 = (target.b2 - c.b2) * 0.01f;

    const float* x = audioData(in)->samples.data();
    float* y = samplesOf(out.data());
    float x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        c.f1 += df1;
        c.f2 += df2;
        c.b0 += db0;
        c.b1 += db1;
        c.b2 += db2;
        const float v = c.b0 * x[n] + c.b1 * x1 + c.b2 * x2 + c.f1 * y1 + c.f2 * y2;
        y[n] = v;
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = v;
    }
    x1_ = x1;
    x2_ = x2;
    y1_ = y1;
    y2_ = y2;
    running_ = c;
}

}  // namespace audio::modules
