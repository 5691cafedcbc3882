// 4x4 matrix stored row by row (element 4*row + column) that multiplies column vectors, so a
// chain P * V * M applies M first and the translation sits in the last column. OpenGL expects
// columns first: hand `m` to glLoadTransposeMatrixf, or load `transposed()`.
#pragma once

#include <cmath>
#include <numbers>
#include <string>

#include "util/geometry/vec3.h"
#include "util/geometry/vec4.h"
#include "util/geometry/vectorop.h"

namespace util::geometry {

template <class T>
struct mat4 {
    using value_type = T;

    T m[16] = {};

    constexpr mat4() = default;

    // Sixteen elements in row-major order.
    template <class... A>
    requires(sizeof...(A) == 16) constexpr mat4(A... elements) : m{static_cast<T>(elements)...} {}

    static const mat4 zero;
    static const mat4 identity;

    constexpr T& operator()(int row, int column) { return m[4 * row + column]; }
    constexpr const T& operator()(int row, int column) const { return m[4 * row + column]; }
    constexpr T* data() { return m; }
    constexpr const T* data() const { return m; }

    constexpr mat4 transposed() const {
        mat4 t;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) t.m[4 * c + r] = m[4 * r + c];
        return t;
    }

    // The point (p, 1) transformed, without the perspective divide.
    constexpr vec3<T> transformPoint(const vec3<T>& p) const {
        const vec4<T> q = *this * vec4<T>(p, T(1));
        return {q.x, q.y, q.z};
    }

    // "((a, b, c, d)\n (e, ...)\n (...)\n (m, n, o, p))": one row per line.
    std::string toString() const {
        std::string text = "((";
        for (int i = 0; i < 16; ++i) {
            text += formatComponent(m[i]);
            if (i == 15)
                text += "))";
            else if (i % 4 == 3)
                text += ")\n (";
            else
                text += ", ";
        }
        return text;
    }

    // The OpenGL projection for a vertical field of view in degrees, written for column vectors.
    static mat4 perspective(T fovyDegrees, T aspect, T zNear, T zFar) {
        const T f = T(1) / std::tan(fovyDegrees * std::numbers::pi_v<T> / T(360));
        const T d = T(1) / (zNear - zFar);
        mat4 p;
        p(0, 0) = f / aspect;
        p(1, 1) = f;
        p(2, 2) = (zNear + zFar) * d;
        p(2, 3) = T(2) * zFar * zNear * d;
        p(3, 2) = T(-1);
        return p;
    }

    // A viewing matrix looking from eye toward target. The side and up vectors are not
    // re-normalised (an up vector slanted against the view shortens them), and the first row is
    // the negated side vector, which mirrors x: the effects' geometry is built for that view.
    static mat4 lookAt(const vec3<T>& eye, const vec3<T>& target, const vec3<T>& up) {
        vec3<T> f = target - eye;
        f.normalize();
        vec3<T> upDirection = up;
        upDirection.normalize();
        const vec3<T> s = cross(f, upDirection);
        const vec3<T> u = cross(s, f);
        const mat4 rotation(-s.x, -s.y, -s.z, 0,  //
                            u.x, u.y, u.z, 0,     //
                            -f.x, -f.y, -f.z, 0,  //
                            0, 0, 0, 1);
        return rotation * translation(-eye);
    }

    static constexpr mat4 translation(const vec3<T>& t) {
        return mat4(1, 0, 0, t.x,  //
                    0, 1, 0, t.y,  //
                    0, 0, 1, t.z,  //
                    0, 0, 0, 1);
    }

    static constexpr mat4 scaling(const vec3<T>& k) {
        return mat4(k.x, 0, 0, 0,  //
                    0, k.y, 0, 0,  //
                    0, 0, k.z, 0,  //
                    0, 0, 0, 1);
    }

    // Turns y toward z.
    static mat4 rotationX(T radians) {
        const T c = std::cos(radians), s = std::sin(radians);
        return mat4(1, 0, 0, 0,   //
                    0, c, -s, 0,  //
                    0, s, c, 0,   //
                    0, 0, 0, 1);
    }

    // Turns z toward x.
    static mat4 rotationY(T radians) {
        const T c = std::cos(radians), s = std::sin(radians);
        return mat4(c, 0, s, 0,   //
                    0, 1, 0, 0,   //
                    -s, 0, c, 0,  //
                    0, 0, 0, 1);
    }

    // Turns x toward y.
    static mat4 rotationZ(T radians) {
        const T c = std::cos(radians), s = std::sin(radians);
        return mat4(c, -s, 0, 0,  //
                    s, c, 0, 0,   //
                    0, 0, 1, 0,   //
                    0, 0, 0, 1);
    }
};

template <class T>
inline constexpr mat4<T> mat4<T>::zero{};
template <class T>
inline constexpr mat4<T> mat4<T>::identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// Written into a separate result, so `a = a * b` and `b = a * b` are both safe.
template <class T>
constexpr mat4<T> operator*(const mat4<T>& a, const mat4<T>& b) {
    mat4<T> p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p.m[4 * r + c] = a.m[4 * r] * b.m[c] + a.m[4 * r + 1] * b.m[4 + c] + a.m[4 * r + 2] * b.m[8 + c] +
                             a.m[4 * r + 3] * b.m[12 + c];
    return p;
}

template <class T>
constexpr mat4<T>& operator*=(mat4<T>& a, const mat4<T>& b) {
    return a = a * b;
}

template <class T>
constexpr vec4<T> operator*(const mat4<T>& a, const vec4<T>& v) {
    vec4<T> r;
    for (int i = 0; i < 4; ++i)
        r[i] = a.m[4 * i] * v.x + a.m[4 * i + 1] * v.y + a.m[4 * i + 2] * v.z + a.m[4 * i + 3] * v.w;
    return r;
}

template <class T>
constexpr bool operator==(const mat4<T>& a, const mat4<T>& b) {
    for (int i = 0; i < 16; ++i)
        if (!(a.m[i] == b.m[i])) return false;
    return true;
}

inline mat4<float> perspective(float fovyDegrees, float aspect, float zNear, float zFar) {
    return mat4<float>::perspective(fovyDegrees, aspect, zNear, zFar);
}

template <class T>
mat4<T> lookAt(const vec3<T>& eye, const vec3<T>& target, const vec3<T>& up) {
    return mat4<T>::lookAt(eye, target, up);
}

template <class T>
constexpr mat4<T> translation(const vec3<T>& t) {
    return mat4<T>::translation(t);
}

template <class T>
constexpr mat4<T> scaling(const vec3<T>& k) {
    return mat4<T>::scaling(k);
}

template <class T>
mat4<T> rotationZ(T radians) {
    return mat4<T>::rotationZ(radians);
}

using mat4f = mat4<float>;
using mat4d = mat4<double>;

}  // namespace util::geometry
