// Block-rate sine: the phase advances by one block's worth before each value.
#include "audio/modules/lfo.h"

#include <cmath>
#include <numbers>

#include "audio/constants.h"
#include "audio/inputvalues.h"
#include "audio/modules/oscillator.h"

namespace audio::modules {

namespace {
constexpr double RADIANS_PER_HZ_BLOCK = 2.0 * std::numbers::pi * BLOCK_SIZE / SAMPLE_RATE_D;
// 16 turns.
constexpr double PHASE_WRAP = 32.0 * std::numbers::pi;
}  // namespace

LFO::LFO() : AudioModule("LFO") { applyDefaults(); }

void LFO::process() {
    phase_ = wrapPhase(phase_ + floatOr(freq, 0.0f) * RADIANS_PER_HZ_BLOCK, PHASE_WRAP);
    const double value = floatOr(dc, 0.0f) + floatOr(gain, 1.0f) * std::sin(phase_);
    floatOf(out.data()).value = static_cast<float>(value);
}

}  // namespace audio::modules
