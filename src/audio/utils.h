// Small numeric helpers of the module library: the four-point interpolation of delays and
// oversampling, and a power function for musical ratios (2 raised to a number of octaves).
#pragma once

#include <cmath>

namespace audio {

// Four-point cubic Hermite (Catmull-Rom) interpolation between p1 (t = 0) and p2 (t = 1), with
// p0 before p1 and p3 after p2 setting the slopes. Exact at both ends.
inline float hermite(float p0, float p1, float p2, float p3, float t) {
    const float c = (p2 - p0) * 0.5f;
    const float v = p1 - p2;
    const float w = c + v;
    const float a = w + v + (p3 - p1) * 0.5f;
    const float b = w + a;
    return ((a * t - b) * t + c) * t + p1;
}

// base^exponent as 2^(exponent * log2(base)), meant for positive bases. A negative base gives
// NaN; a base of 0 gives 0, NaN or infinity for a positive, zero or negative exponent.
inline float power(float base, float exponent) { return std::exp2(exponent * std::log2(base)); }

}  // namespace audio
