// Band split by a bilinear-transform Butterworth low-pass (the high band is the rest, so the
// bands sum back to the input), then per band and side a delay of base ± half the interaural
// difference: the ear distances 0.186 m (high band) and 0.279 m (low band) at 340 m/s.
#include "audio/modules/psychopanner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/constants.h"
#include "audio/inputvalues.h"
#include "audio/utils.h"
#include "audio/vectorclones.h"

namespace audio::modules {

namespace {
constexpr double HIGH_ITD_S = 0.186 / 340.0;
constexpr double LOW_ITD_S = 0.279 / 340.0;
// Every delay is base ± at most LOW_ITD_S / 2, so never below half the base.
constexpr double BASE_S = 0.00082058826;
constexpr double LINE_S = 0.0024617647;   // room for three times the base
constexpr float FLOOR_GAIN = 0.0316228f;  // -30 dB

// Writes a block into the line and reads it back `delay` samples behind each write, as a write
// followed by DelayLine::read would sample by sample. All the writes come first: a read needs
// entries at most delay + 2 samples back, and the block's writes reach back to them only if
// 64 + delay + 3 exceeds the ring, which holds 128 for delays of at most base · 1.5 (55 samples).
// The entries the block reads are copied out into a straight window, so that the read-out loop
// vectorises.
QL_VECTOR_CLONES
void delayBlock(DelayLine& line, const float* input, float delay, float* output) {
    const std::int32_t start = line.writeIndex;
    for (int n = 0; n < BLOCK_SIZE; ++n) line.write(input[n]);
    const float whole = std::floor(delay);
    const float t = delay - whole;
    // The read after write n looks at i = start + 1 + n - whole and at i + 1, i - 1, i - 2.
    const std::int32_t first = start + 1 - static_cast<std::int32_t>(whole) - 2;
    float window[BLOCK_SIZE + 3];
    for (int j = 0; j < BLOCK_SIZE + 3; ++j)
        window[j] = line.samples[static_cast<std::size_t>((first + j) & line.mask)];
    for (int n = 0; n < BLOCK_SIZE; ++n) output[n] = hermite(window[n + 3], window[n + 2], window[n + 1], window[n], t);
}

}  // namespace

PsychoPanner::PsychoPanner() : AudioModule("PsychoPanner"), split_(butterworthLowPass(1500.0)) {
    for (DelayLine& line : lines_) line.resize(static_cast<float>(LINE_S * SAMPLE_RATE_D));
    applyDefaults();
}

void PsychoPanner::process() {
    float theta = floatOr(pan, 0.0f);
    theta = theta == theta ? std::clamp(theta, -1.0f, 1.0f) : 0.0f;
    const double high = std::sin(theta) * HIGH_ITD_S;
    const double low = std::sin(theta) * LOW_ITD_S;
    const auto leftLow = static_cast<float>((BASE_S + low / 2.0) * SAMPLE_RATE_D);
    const auto leftHigh = static_cast<float>((BASE_S + high / 2.0) * SAMPLE_RATE_D);
    const auto rightLow = static_cast<float>((BASE_S - low / 2.0) * SAMPLE_RATE_D);
    const auto rightHigh = static_cast<float>((BASE_S - high / 2.0) * SAMPLE_RATE_D);
    const double quarter = std::numbers::pi / 4.0;
    const auto gainLeft = static_cast<float>(std::cos(theta * quarter + quarter) * 0.9683772 + FLOOR_GAIN);
    const auto gainRight = static_cast<float>(std::cos(quarter - theta * quarter) * 0.9683772 + FLOOR_GAIN);

    const float* x = audioData(in)->samples.data();
    StereoAnalogData& y = stereoOf(out.data());
    float x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    float lowBand[BLOCK_SIZE], highBand[BLOCK_SIZE];
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        const float v = split_.b0 * x[n] + split_.b1 * x1 + split_.b2 * x2 + split_.f1 * y1 + split_.f2 * y2;
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = v;
        lowBand[n] = v;
        highBand[n] = x[n] - v;
    }
    float ll[BLOCK_SIZE], lh[BLOCK_SIZE], rl[BLOCK_SIZE], rh[BLOCK_SIZE];
    delayBlock(lines_[0], lowBand, leftLow, ll);
    delayBlock(lines_[1], highBand, leftHigh, lh);
    delayBlock(lines_[2], lowBand, rightLow, rl);
    delayBlock(lines_[3], highBand, rightHigh, rh);
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        y.left[n] = (ll[n] + lh[n]) * gainLeft;
        y.right[n] = (rl[n] + rh[n]) * gainRight;
    }
    x1_ = x1;
    x2_ = x2;
    y1_ = y1;
    y2_ = y2;
}

}  // namespace audio::modules
