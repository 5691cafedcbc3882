// Band split by a bilinear-transform Butterworth low-pass (the high band is the rest, so the
// bands sum back to the input), then per band and side a delay of base ± half the interaural
// difference: the ear distances 0.186 m (high band) and 0.279 m (low band) at 340 m/s.
#include "audio/modules/psychopanner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/inputvalues.h"

namespace audio::modules {

namespace {
constexpr double HIGH_ITD_S = 0.186 / 340.0;
constexpr double LOW_ITD_S = 0.279 / 340.0;
// Every delay is base ± at most LOW_ITD_S / 2, so never below half the base.
constexpr double BASE_S = 0.00082058826;
constexpr double LINE_S = 0.0024617647;   // room for three times the base
constexpr float FLOOR_GAIN = 0.0316228f;  // -30 dB
}  // namespace

PsychoPanner::PsychoPanner() : AudioModule("PsychoPanner"), split_(butterworthLowPass(1500.0)) {
    for (DelayLine& line : lines_) line.resize(static_cast<float>(LINE_S * 44100.0));
    applyDefaults();
}

void PsychoPanner::process() {
    float theta = floatOr(pan, 0.0f);
    theta = theta == theta ? std::clamp(theta, -1.0f, 1.0f) : 0.0f;
    const double high = std::sin(theta) * HIGH_ITD_S;
    const double low = std::sin(theta) * LOW_ITD_S;
    const auto leftLow = static_cast<float>((BASE_S + low / 2.0) * 44100.0);
    const auto leftHigh = static_cast<float>((BASE_S + high / 2.0) * 44100.0);
    const auto rightLow = static_cast<float>((BASE_S - low / 2.0) * 44100.0);
    const auto rightHigh = static_cast<float>((BASE_S - high / 2.0) * 44100.0);
    const double quarter = std::numbers::pi / 4.0;
    const auto gainLeft = static_cast<float>(std::cos(theta * quarter + quarter) * 0.9683772 + FLOOR_GAIN);
    const auto gainRight = static_cast<float>(std::cos(quarter - theta * quarter) * 0.9683772 + FLOOR_GAIN);

    const float* x = audioData(in)->samples.data();
    StereoAnalogData& y = stereoOf(out.data());
    float x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        const float lowBand = split_.b0 * x[n] + split_.b1 * x1 + split_.b2 * x2 + split_.f1 * y1 + split_.f2 * y2;
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = lowBand;
        const float highBand = x[n] - lowBand;
        lines_[0].write(lowBand);
        lines_[1].write(highBand);
        lines_[2].write(lowBand);
        lines_[3].write(highBand);
        y.left[n] = (lines_[0].read(leftLow) + lines_[1].read(leftHigh)) * gainLeft;
        y.right[n] = (lines_[2].read(rightLow) + lines_[3].read(rightHigh)) * gainRight;
    }
    x1_ = x1;
    x2_ = x2;
    y1_ = y1;
    y2_ = y2;
}

}  // namespace audio::modules
