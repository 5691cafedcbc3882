/*
 * Runs tables of inputs through the rounding, interpolation and colour helpers and prints the
 * inputs of a failing row. Rounding results must match exactly. The others are compared with a
 * tolerance for floating-point error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "util/colors.h"
#include "util/math.h"

// Truncation goes toward zero, while rounding takes exact halves to the even neighbour: 1.5 and
// 2.5 both give 2, and 3.5 gives 4.
TEST(Math, Rounding) {
    struct Case {
        float x;
        int truncated, rounded;
    } cases[] = {
        {0.0f, 0, 0},
        {1.4999f, 1, 1},
        {1.5f, 1, 2},
        {2.5f, 2, 2},
        {3.5f, 3, 4},
        {-0.5f, 0, 0},
        {-1.5f, -1, -2},
        {-2.5f, -2, -2},
        {-1.7f, -1, -2},
        {2.7f, 2, 3},
        {1e9f, 1000000000, 1000000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::truncToInt(c.x), c.truncated) << c.x;
        EXPECT_EQ(util::roundToInt(c.x), c.rounded) << c.x;
    }
}

// Linear is t = (x - edge0) / (edge1 - edge0), held within 0 to 1, and smooth is t * t * (3 - 2 *
// t). For edges 2 and 6 at x = 3, t is 0.25 and smooth is 0.0625 * 2.5 = 0.15625.
TEST(Math, SmoothstepAndLinearstep) {
    struct Case {
        float edge0, edge1, x, smooth, linear;
    } cases[] = {
        {0, 1, -1, 0, 0},
        {0, 1, 0, 0, 0},
        {0, 1, 1, 1, 1},
        {0, 1, 2, 1, 1},
        {0, 1, 0.5f, 0.5f, 0.5f},
        {0, 1, 0.25f, 0.15625f, 0.25f},
        {2, 6, 3, 0.15625f, 0.25f},
        {1, 1, 1, 0, 0},
        {1, 1, 1.0001f, 1, 1},  // equal edges: a clean step
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(util::smoothstep(c.edge0, c.edge1, c.x), c.smooth) << c.edge0 << " " << c.edge1 << " " << c.x;
        EXPECT_FLOAT_EQ(util::linearstep(c.edge0, c.edge1, c.x), c.linear) << c.edge0 << " " << c.edge1 << " " << c.x;
    }
    // Mixed argument types widen: beats as ints, time as double.
    const double wide = util::smoothstep(0, 4, 1.0);
    // If the int edges decided the type, 1/4 would be cut to 0.
    EXPECT_DOUBLE_EQ(wide, 0.15625);
    const float narrow = util::linearstep(0, 4, 1.0f);
    EXPECT_FLOAT_EQ(narrow, 0.25f);
}

// Hue is in turns, so 1.25 and -0.75 both mean 0.25. With s = 0.5 and l = 0.75 the channels spread
// over (1 - |2 * 0.75 - 1|) * 0.5 = 0.25 around l, from 0.625 to 0.875. Alpha passes through.
TEST(Colors, HslToRgb) {
    struct Case {
        float h, s, l, a;
        util::geometry::vec4f expected;
    } cases[] = {
        {0, 0, 0.5f, 1, {0.5f, 0.5f, 0.5f, 1}},  // grey: no saturation
        {0, 1, 0.5f, 1, {1, 0, 0, 1}},           // pure red
        {1.0f / 3, 1, 0.5f, 0.25f, {0, 1, 0, 0.25f}},
        {2.0f / 3, 1, 0.5f, 1, {0, 0, 1, 1}},
        {0.5f, 1, 0.25f, 1, {0, 0.5f, 0.5f, 1}},  // dark cyan, lightness below one half
        {0.25f, 0.5f, 0.75f, 1, {0.75f, 0.875f, 0.625f, 1}},
        {1.25f, 0.5f, 0.75f, 1, {0.75f, 0.875f, 0.625f, 1}},  // whole turns wrap
        {-0.75f, 0.5f, 0.75f, 1, {0.75f, 0.875f, 0.625f, 1}},
        {0.1f, 0, 1, 1, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const util::geometry::vec4f rgba = util::hslToRgb(c.h, c.s, c.l, c.a);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rgba[i], c.expected[i], 1e-6f)
                << "hsl " << c.h << " " << c.s << " " << c.l << " gave " << rgba.toString();
    }
}
