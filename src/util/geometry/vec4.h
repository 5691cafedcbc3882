// Four-component value vector (x, y, z, w), generic over int, float and double. Also the RGBA
// colour of the drawing code (red, green, blue, alpha in x, y, z, w), which may exceed 1 to glow.
#pragma once

#include <string>

#include "util/geometry/vec3.h"
#include "util/geometry/vectorop.h"

namespace util::geometry {

template <class T>
struct vec4 {
    using value_type = T;
    static constexpr int size = 4;
    static constexpr bool isGeometryVector = true;

    T x = 0;
    T y = 0;
    T z = 0;
    T w = 0;

    constexpr vec4() = default;
    constexpr vec4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr vec4(const vec3<T>& v, T w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    static const vec4 zero;
    static const vec4 one;

    constexpr T& operator[](int i) { return this->*members[i]; }
    constexpr const T& operator[](int i) const { return this->*members[i]; }

    constexpr vec3<T> xyz() const { return {x, y, z}; }

    T squaredLength() const { return geometry::squaredLength(*this); }
    auto length() const { return geometry::length(*this); }
    void normalize() { geometry::normalize(*this); }

    std::string toString() const {
        return "( " + formatComponent(x) + " , " + formatComponent(y) + " , " + formatComponent(z) + " , " +
               formatComponent(w) + " )";
    }

private:
    static constexpr T vec4::*members[] = {&vec4::x, &vec4::y, &vec4::z, &vec4::w};
};

template <class T>
inline constexpr vec4<T> vec4<T>::zero{0, 0, 0, 0};
template <class T>
inline constexpr vec4<T> vec4<T>::one{1, 1, 1, 1};

using vec4i = vec4<int>;
using vec4f = vec4<float>;
using vec4d = vec4<double>;

static_assert(sizeof(vec4f) == 4 * sizeof(float));

}  // namespace util::geometry
