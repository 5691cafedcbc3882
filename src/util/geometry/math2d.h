// Plane geometry on vec2: perpendiculars, the signed area of two vectors, rotation and polar
// construction, and the distance from a point to a segment (logo strokes, tunnel cross-sections).
#pragma once

#include <algorithm>
#include <cmath>

#include "util/geometry/vec2.h"
#include "util/geometry/vectorop.h"

namespace util::geometry {

// The vector turned a quarter turn counter-clockwise.
template <class T>
constexpr vec2<T> perpendicular(const vec2<T>& v) {
    return {-v.y, v.x};
}

// z of the 3D cross product: positive when b lies counter-clockwise of a.
template <class T>
constexpr T cross(const vec2<T>& a, const vec2<T>& b) {
    return a.x * b.y - a.y * b.x;
}

template <class T>
vec2<T> rotate(const vec2<T>& v, T radians) {
    const T c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

template <class T>
vec2<T> fromPolar(T radius, T radians) {
    return {radius * std::cos(radians), radius * std::sin(radians)};
}

// Distance from p to the segment ab; a degenerate segment is its single point.
template <class T>
T distanceToSegment(const vec2<T>& p, const vec2<T>& a, const vec2<T>& b) {
    const vec2<T> ab = b - a;
    const T lengthSquared = squaredLength(ab);
    T t = lengthSquared > T(0) ? dot(p - a, ab) / lengthSquared : T(0);
    t = std::clamp(t, T(0), T(1));
    return length(p - (a + ab * t));
}

}  // namespace util::geometry
