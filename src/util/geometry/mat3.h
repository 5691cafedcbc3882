// 3x3 matrix stored row by row (element 3*row + column) multiplying column vectors: the linear
// part of a mat4, for normals and plane transforms with the same conventions.
#pragma once

#include <cmath>
#include <string>

#include "util/geometry/vec3.h"
#include "util/geometry/vectorop.h"

namespace util::geometry {

template <class T>
struct mat3 {
    using value_type = T;

    T m[9] = {};

    constexpr mat3() = default;

    // Nine elements in row-major order.
    template <class... A>
    requires(sizeof...(A) == 9) constexpr mat3(A... elements) : m{static_cast<T>(elements)...} {}

    static const mat3 zero;
    static const mat3 identity;

    constexpr T& operator()(int row, int column) { return m[3 * row + column]; }
    constexpr const T& operator()(int row, int column) const { return m[3 * row + column]; }
    constexpr T* data() { return m; }
    constexpr const T* data() const { return m; }

    constexpr mat3 transposed() const {
        mat3 t;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) t.m[3 * c + r] = m[3 * r + c];
        return t;
    }

    // Same layout as the mat4 text: one parenthesised row per line.
    std::string toString() const {
        std::string text = "((";
        for (int i = 0; i < 9; ++i) {
            text += formatComponent(m[i]);
            if (i == 8)
                text += "))";
            else if (i % 3 == 2)
                text += ")\n (";
            else
                text += ", ";
        }
        return text;
    }

    // Turns x toward y.
    static mat3 rotationZ(T radians) {
        const T c = std::cos(radians), s = std::sin(radians);
        return mat3(c, -s, 0,  //
                    s, c, 0,   //
                    0, 0, 1);
    }
};

template <class T>
inline constexpr mat3<T> mat3<T>::zero{};
template <class T>
inline constexpr mat3<T> mat3<T>::identity(1, 0, 0, 0, 1, 0, 0, 0, 1);

template <class T>
constexpr mat3<T> operator*(const mat3<T>& a, const mat3<T>& b) {
    mat3<T> p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.m[3 * r + c] = a.m[3 * r] * b.m[c] + a.m[3 * r + 1] * b.m[3 + c] + a.m[3 * r + 2] * b.m[6 + c];
    return p;
}

template <class T>
constexpr vec3<T> operator*(const mat3<T>& a, const vec3<T>& v) {
    return {a.m[0] * v.x + a.m[1] * v.y + a.m[2] * v.z,  //
            a.m[3] * v.x + a.m[4] * v.y + a.m[5] * v.z,  //
            a.m[6] * v.x + a.m[7] * v.y + a.m[8] * v.z};
}

template <class T>
constexpr bool operator==(const mat3<T>& a, const mat3<T>& b) {
    for (int i = 0; i < 9; ++i)
        if (!(a.m[i] == b.m[i])) return false;
    return true;
}

using mat3f = mat3<float>;
using mat3d = mat3<double>;

}  // namespace util::geometry
