// Small numeric helpers of the module library: the clamp applied before 16-bit conversion and a
// power function for musical ratios (2 raised to a number of octaves).
#pragma once

#include <cmath>

namespace audio {

// -1 below -1, 1 above 1, else x; a NaN comes back unchanged.
inline float clampUnit(float x) {
    if (x < -1.0f) return -1.0f;
    if (x > 1.0f) return 1.0f;
    return x;
}

// base^exponent as 2^(exponent * log2(base)); for positive bases only, 0 or less gives NaN.
inline float power(float base, float exponent) {
    if (!(base > 0.0f)) return std::nanf("");
    return std::exp2(exponent * std::log2(base));
}

}  // namespace audio
