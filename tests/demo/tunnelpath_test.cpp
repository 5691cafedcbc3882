// The tunnel's flight path: the generated slices, sampling at integer, fractional and clamped
// parameters, and its use of the shared random generator.
#include "demo/tunnelpath.h"

#include <gtest/gtest.h>

#include "util/random.h"

namespace {

using demo::InterestingTunnelPath;
using util::geometry::vec3f;

void expectNear(const vec3f& got, const vec3f& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

TEST(TunnelPath, SlicesFollowTheirDirectionsOneStepApart) {
    util::setRandomState(99);
    const InterestingTunnelPath path(300, 10, vec3f(1, 2, 3), vec3f(0, 2, 0), vec3f(0, 0, -4));
    const auto& s = path.slices();
    ASSERT_EQ(s.size(), 300);
    EXPECT_EQ(path.sliceCount(), 300);
    EXPECT_FLOAT_EQ(path.totalLength(), 3000);
    // The first slice is the start state, its frame normalised.
    EXPECT_EQ(s[0].position, vec3f(1, 2, 3));
    EXPECT_EQ(s[0].up, vec3f(0, 1, 0));
    EXPECT_EQ(s[0].direction, vec3f(0, 0, -1));
    EXPECT_EQ(s[0].radius, 3);
    for (int i = 1; i < s.size(); ++i) {
        const std::string at = "slice " + std::to_string(i);
        expectNear(s[i].position, s[i - 1].position + s[i].direction * 10.0f, 1e-3f, at);
        EXPECT_NEAR(s[i].direction.length(), 1, 1e-5) << at;
        EXPECT_NEAR(s[i].up.length(), 1, 1e-5) << at;
        // The frame drifts off orthogonal only slightly; the radius wanders around 3.
        EXPECT_LT(std::abs(dot(s[i].up, s[i].direction)), 0.2f) << at;
        EXPECT_GT(s[i].radius, 0.5f) << at;
        EXPECT_LT(s[i].radius, 6) << at;
        EXPECT_EQ(s[i].length, 10) << at;
    }
}

TEST(TunnelPath, EachSliceDrawsTwelveRandomValues) {
    // Four bell-shaped values of three draws each: the effects after the tunnel depend on it.
    util::setRandomState(5);
    const InterestingTunnelPath path(7, 10, vec3f(0, 0, 0), vec3f(0, 1, 0), vec3f(0, 0, -1));
    const std::uint32_t after = util::randomState();
    util::setRandomState(5);
    for (int i = 0; i < 7 * 12; ++i) util::random();
    EXPECT_EQ(util::randomState(), after);
}

TEST(TunnelPath, SamplesHitTheSlicesAndClampAtBothEnds) {
    util::setRandomState(12345);
    const InterestingTunnelPath path(20, 10, vec3f(0, 0, 0), vec3f(0, 1, 0), vec3f(0, 0, -1));
    const auto& s = path.slices();
    // clang-format off
    const struct {
        float t;
        int slice;
    } cases[] = {
        {0, 0},
        {-3, 0},
        {1, 1},
        {7, 7},
        {18, 18},
        {19, 19},
        {19.5f, 19},
        {1000, 19},
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::string at = "t = " + std::to_string(c.t);
        expectNear(path.positionAt(c.t), s[c.slice].position, 1e-3f, at);
        expectNear(path.directionAt(c.t), s[c.slice].direction, 1e-5f, at);
        expectNear(path.upAt(c.t), s[c.slice].up, 1e-5f, at);
        expectNear(path.sideAt(c.t), cross(s[c.slice].direction, s[c.slice].up), 1e-5f, at);
        EXPECT_NEAR(path.radiusAt(c.t), s[c.slice].radius, 1e-5f) << at;
    }
    // Halfway between slices the Catmull-Rom spline is (-V0 + 9 V1 + 9 V2 - V3) / 16; at the
    // ends the missing neighbour repeats the end slice.
    // clang-format off
    const struct {
        float t;
        int i0, i1, i2, i3;
    } halves[] = {
        {7.5f, 6, 7, 8, 9},
        {0.5f, 0, 0, 1, 2},
        {18.5f, 17, 18, 19, 19},
    };
    // clang-format on
    for (const auto& h : halves) {
        const float expected = (-s[h.i0].radius + 9 * s[h.i1].radius + 9 * s[h.i2].radius - s[h.i3].radius) / 16;
        EXPECT_NEAR(path.radiusAt(h.t), expected, 1e-5f) << "t = " << h.t;
    }
    // Integer parameters inside the path give the slice exactly.
    EXPECT_EQ(path.positionAt(7), s[7].position);
}

}  // namespace
