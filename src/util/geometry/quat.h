// Rotation quaternion stored scalar part first (w, then x, y, z), so the identity rotation is
// (1, 0, 0, 0). Composes rotations without the drift and gimbal lock of chained matrices.
#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "util/geometry/mat4.h"
#include "util/geometry/vec3.h"
#include "util/geometry/vectorop.h"

namespace util::geometry {

template <class T>
struct quat {
    using value_type = T;

    T w = 1;
    T x = 0;
    T y = 0;
    T z = 0;

    constexpr quat() = default;
    constexpr quat(T w_, T x_, T y_, T z_) : w(w_), x(x_), y(y_), z(z_) {}

    static const quat identity;

    // A turn of `radians` about `axis` (normalised here), counter-clockwise looking down the axis.
    static quat fromAxisAngle(vec3<T> axis, T radians) {
        axis.normalize();
        const T s = std::sin(radians / 2);
        return {std::cos(radians / 2), axis.x * s, axis.y * s, axis.z * s};
    }

    constexpr quat conjugate() const { return {w, -x, -y, -z}; }
    T squaredLength() const { return w * w + x * x + y * y + z * z; }
    T length() const { return std::sqrt(squaredLength()); }

    // Same rule as the vectors: a quaternion already of unit length keeps its bits.
    void normalize() {
        const T len = length();
        if (len == T(0)) return;
        if (std::abs(T(1) - len) > std::numeric_limits<T>::epsilon()) {
            const T inverse = T(1) / len;
            w *= inverse;
            x *= inverse;
            y *= inverse;
            z *= inverse;
        }
    }

    // v rotated by this unit quaternion: q v q*.
    vec3<T> rotate(const vec3<T>& v) const {
        const quat p = *this * quat(0, v.x, v.y, v.z) * conjugate();
        return {p.x, p.y, p.z};
    }

    // The rotation matrix of this unit quaternion (column-vector convention, like mat4).
    mat4<T> toMat4() const {
        return mat4<T>(1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0,  //
                       2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0,  //
                       2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0,  //
                       0, 0, 0, 1);
    }

    std::string toString() const {
        return "( " + formatComponent(w) + " , " + formatComponent(x) + " , " + formatComponent(y) + " , " +
               formatComponent(z) + " )";
    }
};

template <class T>
inline constexpr quat<T> quat<T>::identity{1, 0, 0, 0};

// Hamilton product: (a * b) rotates by b first, then by a.
template <class T>
constexpr quat<T> operator*(const quat<T>& a, const quat<T>& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,  //
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,  //
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,  //
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

template <class T>
constexpr bool operator==(const quat<T>& a, const quat<T>& b) {
    return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
}

using quatf = quat<float>;
using quatd = quat<double>;

}  // namespace util::geometry
