// A sine oscillator. With a constant frequency over the block it runs the two-term recurrence
// y[n] = 2 cos(w) y[n-1] - y[n-2], one sin/cos pair per block instead of one sin per sample;
// a frequency given per sample takes one sin per sample.
#pragma once

#include <numbers>

#include "audio/constants.h"
#include "audio/modules/oscillator.h"

namespace audio::modules {

// Phase step per sample of 1 Hz, in radians.
inline constexpr double RADIANS_PER_HZ = 2.0 * std::numbers::pi / SAMPLE_RATE_D;
// A sine phase is brought back by 64 turns once it passes 64 turns: a whole number of turns
// leaves the waveform unchanged, and the phase keeps its precision.
inline constexpr double SINE_PHASE_WRAP = 128.0 * std::numbers::pi;

// Writes a·sin(p + n·w) for n = 0..63 into y by the recurrence, starting from a·sin(p).
void sineBlock(float* y, double p, double w, double a);

class Sine final : public Oscillator {
public:
    // Frequencies from this one up (0.49 of the sample rate) are not rendered: the block is silent.
    static constexpr float HIGHEST_HZ = 21609.0f;

    Sine();

    void process() override;
    std::string label() const override { return "Sin"; }

    // Radians; sample 0 of the next block is sin(phase).
    double phase() const { return phase_; }

private:
    double phase_ = 0.0;
};

}  // namespace audio::modules
