// Two-component value vector (x, y), generic over int, float and double; the plane geometry of
// the effects and texture coordinates use the float form.
#pragma once

#include <string>

#include "util/geometry/vectorop.h"

namespace util::geometry {

template <class T>
struct vec2 {
    using value_type = T;
    static constexpr int size = 2;
    static constexpr bool isGeometryVector = true;

    T x = 0;
    T y = 0;

    constexpr vec2() = default;
    constexpr vec2(T x_, T y_) : x(x_), y(y_) {}

    static const vec2 zero;
    static const vec2 one;

    constexpr T& operator[](int i) { return this->*members[i]; }
    constexpr const T& operator[](int i) const { return this->*members[i]; }

    T squaredLength() const { return geometry::squaredLength(*this); }
    auto length() const { return geometry::length(*this); }
    void normalize() { geometry::normalize(*this); }

    std::string toString() const { return "(" + formatComponent(x) + " " + formatComponent(y) + ")"; }

private:
    static constexpr T vec2::*members[] = {&vec2::x, &vec2::y};
};

template <class T>
inline constexpr vec2<T> vec2<T>::zero{0, 0};
template <class T>
inline constexpr vec2<T> vec2<T>::one{1, 1};

using vec2i = vec2<int>;
using vec2f = vec2<float>;
using vec2d = vec2<double>;

static_assert(sizeof(vec2f) == 2 * sizeof(float));

}  // namespace util::geometry
