// Numeric constants, float-to-int rounding and the easing ramps every animation is timed with.
// Each constant exists in float (`PI`) and double (`PI_D`) precision.
#pragma once

#include <cmath>
#include <numbers>
#include <type_traits>

namespace util {

inline constexpr float PI = std::numbers::pi_v<float>;
inline constexpr float TWO_PI = 2 * std::numbers::pi_v<float>;
inline constexpr float HALF_PI = std::numbers::pi_v<float> / 2;
inline constexpr float QUARTER_PI = std::numbers::pi_v<float> / 4;
inline constexpr float SQRT2 = std::numbers::sqrt2_v<float>;
inline constexpr float SQRT1_2 = 1 / std::numbers::sqrt2_v<float>;
inline constexpr float DEG_TO_RAD = std::numbers::pi_v<float> / 180;
inline constexpr float RAD_TO_DEG = 180 / std::numbers::pi_v<float>;

inline constexpr double PI_D = std::numbers::pi;
inline constexpr double TWO_PI_D = 2 * std::numbers::pi;
inline constexpr double HALF_PI_D = std::numbers::pi / 2;
inline constexpr double QUARTER_PI_D = std::numbers::pi / 4;
inline constexpr double SQRT2_D = std::numbers::sqrt2;
inline constexpr double SQRT1_2_D = 1 / std::numbers::sqrt2;

// Rounds toward zero.
inline int truncToInt(float x) { return static_cast<int>(x); }

// Rounds to the nearest integer, halves to the even neighbour, whatever the FPU rounding mode.
inline int roundToInt(float x) {
    if (std::fabs(x - std::trunc(x)) == 0.5f) return static_cast<int>(2.0f * std::round(x * 0.5f));
    return static_cast<int>(std::round(x));
}

inline float sqrt(float x) { return std::sqrt(x); }

inline float abs(float x) { return std::fabs(x); }

// 0 up to edge0, 1 from edge1 on, t^2 (3 - 2t) between, t = (x - edge0) / (edge1 - edge0).
// Mixed argument types meet in the wider floating type; equal edges give a clean step.
template <class A, class B, class C>
auto smoothstep(A edge0, B edge1, C x) {
    using T = std::common_type_t<float, A, B, C>;
    if (T(x) <= T(edge0)) return T(0);
    if (T(x) >= T(edge1)) return T(1);
    const T t = (T(x) - T(edge0)) / (T(edge1) - T(edge0));
    return t * t * (T(3) - T(2) * t);
}

// As smoothstep, with the plain ramp t between the edges.
template <class A, class B, class C>
auto linearstep(A edge0, B edge1, C x) {
    using T = std::common_type_t<float, A, B, C>;
    if (T(x) <= T(edge0)) return T(0);
    if (T(x) >= T(edge1)) return T(1);
    return (T(x) - T(edge0)) / (T(edge1) - T(edge0));
}

}  // namespace util
