// Three-component value vector (x, y, z), generic over int, float and double: positions,
// directions and normals of the 3D effects. A vec3f is exactly three packed floats.
#pragma once

#include <string>

#include "util/geometry/vectorop.h"

namespace util::geometry {

// Holds the three components and hands length and normalisation to the shared templates in
// vectorop.h, which reach them through `size` and `operator[]`.
template <class T>
struct vec3 {
    using value_type = T;
    static constexpr int size = 3;
    // Required by the `GeometryVector` concept; without it the shared operators would not accept
    // this type.
    static constexpr bool isGeometryVector = true;

    T x = 0;
    T y = 0;
    T z = 0;

    constexpr vec3() = default;
    constexpr vec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    static const vec3 zero;
    static const vec3 one;
    static const vec3 unitX;
    static const vec3 unitY;
    static const vec3 unitZ;

    // Goes through the member-pointer table, so it also works in constant expressions; `i` must be
    // 0..2 and is not checked.
    constexpr T& operator[](int i) { return this->*members[i]; }
    constexpr const T& operator[](int i) const { return this->*members[i]; }

    T squaredLength() const { return geometry::squaredLength(*this); }
    auto length() const { return geometry::length(*this); }
    // Compiles only for floating-point T when called; a zero vector stays zero.
    void normalize() { geometry::normalize(*this); }

    std::string toString() const {
        return "( " + formatComponent(x) + ", " + formatComponent(y) + ", " + formatComponent(z) + " )";
    }

private:
    static constexpr T vec3::*members[] = {&vec3::x, &vec3::y, &vec3::z};
};

// Defined outside the class because vec3 is still incomplete within its own body.
template <class T>
inline constexpr vec3<T> vec3<T>::zero{0, 0, 0};
template <class T>
inline constexpr vec3<T> vec3<T>::one{1, 1, 1};
template <class T>
inline constexpr vec3<T> vec3<T>::unitX{1, 0, 0};
template <class T>
inline constexpr vec3<T> vec3<T>::unitY{0, 1, 0};
template <class T>
inline constexpr vec3<T> vec3<T>::unitZ{0, 0, 1};

// Right-handed and not normalised: unitX with unitY gives (0, 0, 1), swapping the arguments
// negates it, and parallel vectors give zero.
template <class T>
constexpr vec3<T> cross(const vec3<T>& a, const vec3<T>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

using vec3i = vec3<int>;
using vec3f = vec3<float>;
using vec3d = vec3<double>;

static_assert(sizeof(vec3f) == 3 * sizeof(float));

}  // namespace util::geometry
