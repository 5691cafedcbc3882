// Operations shared by vec2, vec3 and vec4: component-wise arithmetic, dot product, length and
// normalisation, written once over any type that declares itself a geometry vector (a `size`
// and indexed components) so the three sizes cannot drift apart.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdio>
#include <limits>
#include <string>

namespace util::geometry {

template <class V>
concept GeometryVector = requires(V v, const V cv, int i) {
    typename V::value_type;
    requires V::isGeometryVector;
    { v[i] } -> std::same_as<typename V::value_type&>;
    { cv[i] } -> std::same_as<const typename V::value_type&>;
};

// "%g" text of one component; every text form of the geometry types is built from it.
inline std::string formatComponent(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

template <GeometryVector V>
constexpr V operator+(V a, const V& b) {
    for (int i = 0; i < V::size; ++i) a[i] += b[i];
    return a;
}

template <GeometryVector V>
constexpr V operator-(V a, const V& b) {
    for (int i = 0; i < V::size; ++i) a[i] -= b[i];
    return a;
}

template <GeometryVector V>
constexpr V operator-(V a) {
    for (int i = 0; i < V::size; ++i) a[i] = -a[i];
    return a;
}

template <GeometryVector V>
constexpr V operator*(V a, typename V::value_type k) {
    for (int i = 0; i < V::size; ++i) a[i] *= k;
    return a;
}

template <GeometryVector V>
constexpr V operator*(typename V::value_type k, V a) {
    return a * k;
}

template <GeometryVector V>
constexpr V operator/(V a, typename V::value_type k) {
    for (int i = 0; i < V::size; ++i) a[i] /= k;
    return a;
}

template <GeometryVector V>
constexpr V& operator+=(V& a, const V& b) {
    return a = a + b;
}

template <GeometryVector V>
constexpr V& operator-=(V& a, const V& b) {
    return a = a - b;
}

template <GeometryVector V>
constexpr V& operator*=(V& a, typename V::value_type k) {
    return a = a * k;
}

template <GeometryVector V>
constexpr V& operator/=(V& a, typename V::value_type k) {
    return a = a / k;
}

template <GeometryVector V>
constexpr bool operator==(const V& a, const V& b) {
    for (int i = 0; i < V::size; ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

template <GeometryVector V>
constexpr typename V::value_type dot(const V& a, const V& b) {
    typename V::value_type sum = 0;
    for (int i = 0; i < V::size; ++i) sum += a[i] * b[i];
    return sum;
}

// Accumulated from the first component to the last: the order fixes the float rounding.
template <GeometryVector V>
constexpr typename V::value_type squaredLength(const V& v) {
    typename V::value_type sum = 0;
    for (int i = 0; i < V::size; ++i) sum += v[i] * v[i];
    return sum;
}

// For integer vectors the length is a double.
template <GeometryVector V>
auto length(const V& v) {
    return std::sqrt(squaredLength(v));
}

// Rescales only when the length is off 1 by more than the type's epsilon, so an already unit
// vector keeps its exact bits. A zero vector has no direction and is left as it is.
template <GeometryVector V>
requires std::floating_point<typename V::value_type>
void normalize(V& v) {
    using T = typename V::value_type;
    const T len = length(v);
    if (len == T(0)) return;
    if (std::abs(T(1) - len) > std::numeric_limits<T>::epsilon()) {
        const T inverse = T(1) / len;
        for (int i = 0; i < V::size; ++i) v[i] *= inverse;
    }
}

template <GeometryVector V>
requires std::floating_point<typename V::value_type> V normalized(V v) {
    normalize(v);
    return v;
}

template <GeometryVector V>
requires std::floating_point<typename V::value_type>
constexpr V lerp(const V& a, const V& b, typename V::value_type t) { return a + (b - a) * t; }

}  // namespace util::geometry
