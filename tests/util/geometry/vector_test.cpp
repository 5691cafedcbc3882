/*
 * Checks the vector types, the free functions on them and the plane helpers with small numbers
 * whose results can be worked out by hand. Operators and products are tested first, then
 * normalisation with its two special cases, vectors already near unit length and the zero vector.
 * Text forms and plane geometry close the set. Exact comparison is used where the floats hold the
 * values exactly, a tolerance where roots or angles round.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "util/geometry/all.h"

using namespace util::geometry;

TEST(GeometryVector, ArithmeticIsComponentWise) {
    vec3f a(1, 2, 3);
    const vec3f b(0.5f, -1, 4);
    EXPECT_EQ(a + b, vec3f(1.5f, 1, 7));
    EXPECT_EQ(a - b, vec3f(0.5f, 3, -1));
    EXPECT_EQ(-a, vec3f(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, vec3f(2, 4, 6));
    EXPECT_EQ(2.0f * a, vec3f(2, 4, 6));
    EXPECT_EQ(a / 2.0f, vec3f(0.5f, 1, 1.5f));
    // The four steps run on one value: (1.5, 1, 7), then (1, 1, 7), (2, 2, 14) and (0.5, 0.5,
    // 3.5).
    a += b;
    a -= vec3f(0.5f, 0, 0);
    a *= 2.0f;
    a /= 4.0f;
    EXPECT_EQ(a, vec3f(0.5f, 0.5f, 3.5f));

    EXPECT_EQ(vec2i(7, -3) + vec2i(1, 1), vec2i(8, -2));
    EXPECT_EQ(vec4d(1, 2, 3, 4) * 0.5, vec4d(0.5, 1, 1.5, 2));
    // The length of an integer vector is still a floating-point number.
    EXPECT_DOUBLE_EQ(vec2i(3, 4).length(), 5.0);
}

TEST(GeometryVector, DotCrossAndLength) {
    EXPECT_EQ(dot(vec3f(1, 2, 3), vec3f(4, -5, 6)), 12.0f);
    EXPECT_EQ(dot(vec4i(1, 2, 3, 4), vec4i(1, 1, 1, 1)), 10);
    EXPECT_EQ(cross(vec3f::unitX, vec3f::unitY), vec3f::unitZ);
    EXPECT_EQ(cross(vec3f::unitY, vec3f::unitX), -vec3f::unitZ);
    // Worked out: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
    EXPECT_EQ(cross(vec3f(1, 2, 3), vec3f(4, 5, 6)), vec3f(-3, 6, -3));
    EXPECT_EQ(vec3f(2, 3, 6).squaredLength(), 49.0f);
    EXPECT_EQ(vec3f(2, 3, 6).length(), 7.0f);
    EXPECT_EQ(vec4f(1, 1, 1, 1).length(), 2.0f);
}

TEST(GeometryVector, NormalizeRescalesToUnitLength) {
    vec3f v(3, 0, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_NEAR(v.length(), 1.0f, 1e-6f);

    vec2d d(10, -10);
    d.normalize();
    EXPECT_NEAR(d.length(), 1.0, 1e-15);
    // The free function returns the result, so it also takes a temporary, unlike the member that
    // changes its object.
    EXPECT_EQ(normalized(vec4f(0, 0, 0, 2)), vec4f(0, 0, 0, 1));
}

TEST(GeometryVector, NormalizeLeavesNearUnitVectorsBitForBit) {
    // Lengths within one epsilon of 1 but not exactly 1: a rescale would change the bits.
    const float nearOne = std::nextafter(1.0f, 2.0f);
    // clang-format off
    const vec3f cases[] = {
        {nearOne, 0, 0},
        {0, 0, std::nextafter(1.0f, 0.0f)},
        {0.6f, 0.8f, 0},
    };
    // clang-format on
    for (const vec3f& original : cases) {
        vec3f v = original;
        v.normalize();
        // Bits are compared because == would also accept 0 in place of -0.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::bit_cast<unsigned>(v[i]), std::bit_cast<unsigned>(original[i])) << original.toString();
    }
}

TEST(GeometryVector, NormalizeOfZeroVectorStaysZero) {
    // Dividing by the zero length would turn every component into NaN, so this input has to be
    // left alone.
    vec3f v = vec3f::zero;
    v.normalize();
    EXPECT_EQ(v, vec3f::zero);
}

TEST(GeometryVector, TextForms) {
    // The separators differ by type: two components have no commas, three have a comma after the
    // number, four and quaternions have spaces on both sides of it. Numbers keep six significant
    // digits, so 1234567 prints as 1.23457e+06.
    struct Case {
        std::string text, expected;
    } cases[] = {
        {vec2f(1, 2.5f).toString(), "(1 2.5)"},
        {vec2i(-3, 0).toString(), "(-3 0)"},
        {vec3f(1, 2, 3).toString(), "( 1, 2, 3 )"},
        {vec3d(0.1, 1e-7, 1234567).toString(), "( 0.1, 1e-07, 1.23457e+06 )"},
        {vec4f(1, 0.5f, 0, -1).toString(), "( 1 , 0.5 , 0 , -1 )"},
        {quatf::identity.toString(), "( 1 , 0 , 0 , 0 )"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(PlaneGeometry, PerpendicularRotationAndSegmentDistance) {
    // The perpendicular is the vector turned a quarter counterclockwise, the same direction in
    // which rotate turns for a positive angle.
    EXPECT_EQ(perpendicular(vec2f(1, 0)), vec2f(0, 1));
    // In the plane the cross product is a single signed number, positive when the second vector
    // lies counterclockwise from the first.
    EXPECT_EQ(cross(vec2f(1, 0), vec2f(0, 1)), 1.0f);
    EXPECT_EQ(cross(vec2f(0, 1), vec2f(1, 0)), -1.0f);
    const vec2f turned = rotate(vec2f(2, 0), util::geometry::vec2f::value_type(std::acos(-1.0) / 2));
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.y, 2, 1e-6f);
    const vec2f polar = fromPolar(2.0f, 0.0f);
    EXPECT_EQ(polar, vec2f(2, 0));

    struct Case {
        vec2f p, a, b;
        float expected;
    } cases[] = {
        {{0, 1}, {-1, 0}, {1, 0}, 1},    // above the middle
        {{3, 0}, {-1, 0}, {1, 0}, 2},    // beyond the end: distance to b
        {{-1, -1}, {-1, 0}, {1, 0}, 1},  // below the start
        {{3, 4}, {0, 0}, {0, 0}, 5},     // degenerate segment
    };
    // The nearest point is held within the segment: (3, 0) lies on the line through a and b, yet
    // its distance is 3 - 1 = 2 and not 0. When both ends coincide, the distance to that point
    // remains, here sqrt(9 + 16) = 5.
    for (const Case& c : cases) EXPECT_NEAR(distanceToSegment(c.p, c.a, c.b), c.expected, 1e-6f) << c.p.toString();
}
