// The saw advances its phase by pitch · 2 / 44100 per sample and wraps it into [-1, 1).
//
// The serial recurrence phase += increment is the cost of a big unison patch: each sample waits
// for the previous one. Here every sample of a block is computed from the block's start in closed
// form, phase0 + (i + 1) · increment, which the compiler vectorises; the start of each block
// is carried in double. This is closer to the exact phase than the sequential float sum: the two
// differ only by that sum's rounding (within 1e-4 over minutes, see the tests).
#include "audio/modules/testvoice.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "audio/analogbuffer.h"
#include "audio/audiodata.h"
#include "audio/constants.h"
#include "audio/vectorclones.h"
#include "util/random.h"

namespace audio::modules {

namespace {

// 1, 2, ..., 64: the sample offsets from the block's start, as floats, so that the loop below
// multiplies instead of converting its counter.
constexpr auto OFFSETS = [] {
    std::array<float, BLOCK_SIZE> offsets{};
    for (int i = 0; i < BLOCK_SIZE; ++i) offsets[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    return offsets;
}();

// dst[i] = the saw at x = start + (i + 1) · step, times gain, for start in [0, 2) and step in
// [1, 3): with x in [1, 194], half of x is below 2^31 and its fraction f = x/2 - trunc(x/2) is
// exact, and the saw is 2f - 1 (x - 1 wrapped into [-1, 1)) with one rounding, in the gain. Then
// mix[i] += dst[i] where mix is given. Answers the phase after the block, phase + advance wrapped
// into [-1, 1): computed here, it gets the vector versions' rounding instruction for the floor.
QL_VECTOR_CLONES
double sawBlock(float* __restrict dst, float* __restrict mix, double phase, float step, double advance, float gain) {
    const auto start = static_cast<float>(phase + 1.0);  // in [0, 2)
    for (int i = 0; i < BLOCK_SIZE; ++i) {
        const float x = start + OFFSETS[static_cast<std::size_t>(i)] * step;
        const float half = x * 0.5f;
        const float f = half - static_cast<float>(static_cast<std::int32_t>(half));
        dst[i] = (f + f - 1.0f) * gain;
    }
    if (mix != nullptr) {
        for (int i = 0; i < BLOCK_SIZE; ++i) mix[i] += dst[i];
    }
    const double end = phase + 1.0 + advance;
    return end - 2.0 * std::floor(end * 0.5) - 1.0;
}

}  // namespace

TestVoice::TestVoice(Synth& synth, int index) : Voice("TestVoice", synth, index), phase_(2.0 * util::random() - 1.0) {
    applyDefaults();
}

void TestVoice::process() { render(nullptr); }

void TestVoice::processAdding(float* mix) { render(mix); }

void TestVoice::render(float* mix) {
    static_cast<const MessageData&>(*cmd.source()).forEach([this](const Message& m) {
        if (m.type == Message::VOICE_START) {
            playing_ = true;
            pitch_ = m.aFloat();
            amplitude_ = m.bFloat();
            setStep();
        } else if (m.type == Message::VOICE_STOP) {
            playing_ = false;
        } else {
            unknown_.fetch_add(1, std::memory_order_relaxed);
        }
    });

    float* dst = static_cast<AnalogData&>(*out.data()).samples.data();
    // A pitch that is not finite, or beyond the range where a saw means anything, is silence.
    if (!playing_ || !(std::fabs(pitch_) <= 1e6f) || !std::isfinite(amplitude_)) {
        fillBlock(dst, 0.0f);
        if (mix != nullptr) addBlock(mix, dst);  // x + 0 is not always x: -0 becomes +0
        return;
    }
    phase_ = sawBlock(dst, mix, phase_, stepF_, blockAdvance_, 0.1f * amplitude_);
}

void TestVoice::setStep() {
    if (!(std::fabs(pitch_) <= 1e6f)) return;  // silent: process() never uses the step
    const double increment = static_cast<double>(pitch_) * 2.0 / SAMPLE_RATE_D;
    // Whole turns of the saw drop out of the phase; what remains is in [-1, 1]. Up to 22050 Hz
    // there are none to drop, and the library's remainder would cost more than the block's saw.
    const double step = std::fabs(increment) <= 1.0 ? increment : std::remainder(increment, 2.0);
    stepF_ = static_cast<float>(step + 2.0);  // in [1, 3): keeps every sum positive
    blockAdvance_ = BLOCK_SIZE * (step + 2.0);
}

}  // namespace audio::modules
