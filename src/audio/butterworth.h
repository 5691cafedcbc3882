// The second-order Butterworth low-pass by the bilinear transform, as the loudness follower and
// the psychoacoustic panner use it: y = b0 x + b1 x1 + b2 x2 + f1 y1 + f2 y2.
#pragma once

#include <cmath>
#include <numbers>

#include "audio/constants.h"

namespace audio {

struct ButterworthLowPass {
    float b0, b1, b2, f1, f2;
};

// With K = tan(π cutoff / 44100): b0 = K² / (1 + √2 K + K²), b1 = 2 b0, b2 = b0,
// f1 = b1 (1/K² − 1), and f2 chosen so that the gain at DC is exactly 1.
inline ButterworthLowPass butterworthLowPass(double cutoffHz) {
    const double k = std::tan(std::numbers::pi * cutoffHz / SAMPLE_RATE_D);
    const double b0 = k * k / (1.0 + std::numbers::sqrt2 * k + k * k);
    const double b1 = 2.0 * b0;
    const double f1 = b1 * (1.0 / (k * k) - 1.0);
    // f2 = -(1 - sqrt2 k + k^2) / (1 + sqrt2 k + k^2).
    const double f2 = 1.0 - (b0 + b1 + b0 + f1);
    return {static_cast<float>(b0), static_cast<float>(b1), static_cast<float>(b0), static_cast<float>(f1),
            static_cast<float>(f2)};
}

}  // namespace audio
