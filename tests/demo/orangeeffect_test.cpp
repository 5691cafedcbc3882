// The orange glow's time functions and point simulation: the zoom that settles within two
// beats, the weights that rotate with the beat, the camera that backs away in the last quarter,
// the points scattered by the program-wide generator and swinging on their springs. The golden
// frames pin what the scene looks like; these pin what holds for any scatter.
#include "demo/orangeeffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/glwindow.h"
#include "util/random.h"

namespace {

using demo::OrangeEffect;
using util::geometry::vec2d;
using util::geometry::vec3f;

// The effect's own beat length, in single precision as it computes it.
constexpr double BEAT = 60.0f / 110.0f;

// An effect at local time lt, its points placed by hand (no load needed).
struct AtTime {
    OrangeEffect effect{vec2d(432 / 11.0, 528 / 11.0), 0};
    explicit AtTime(double lt, vec3f position = vec3f(0, 0, 0)) {
        effect.balls().assign(OrangeEffect::BALL_COUNT, OrangeEffect::Ball{});
        for (auto& b : effect.balls()) b.position = position;
        // A nanosecond past the moment, so that the whole beats land on the intended side.
        effect.setTime(effect.start() + lt + 1e-9);
    }
};

TEST(OrangeEffect, ZoomStartsAtTwentyAndSettlesAfterTwoBeatsPlusTheMusic) {
    const struct {
        double beats;
        float level;
        float expected;
    } cases[] = {
        {0, 0, 20},
        {0, 1, 20.2f},
        {1, 0, 2.0f / 1.1f},  // halfway: S = 0.5
        {2, 0, 1 / 1.05f},
        {2, 0.5f, 1 / 1.05f + 0.1f},
        {9, 1, 1 / 1.05f + 0.2f},
    };
    for (const auto& c : cases) {
        const AtTime at(c.beats * BEAT);
        EXPECT_NEAR(at.effect.zoom(c.level), c.expected, 1e-4) << "beat " << c.beats << ", level " << c.level;
    }
}

TEST(OrangeEffect, WeightsRotateThroughThePointsWithTheBeat) {
    // clang-format off
    const struct {
        double beats;
        int weights[OrangeEffect::BALL_COUNT];
    } cases[] = {
        {0.0, {4, 6, 8, 10, 12}},
        {0.99, {4, 6, 8, 10, 12}},
        {1.0, {6, 8, 10, 12, 4}},
        {3.5, {10, 12, 4, 6, 8}},
        {5.0, {4, 6, 8, 10, 12}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Until beat 4 a point's intensity is its weight, whatever its place.
        const AtTime at(c.beats * BEAT + 1e-6, vec3f(0.3f, -0.2f, 0.1f));
        const OrangeEffect::Points p = at.effect.points();
        for (int i = 0; i < OrangeEffect::BALL_COUNT; ++i) {
            EXPECT_EQ(OrangeEffect::weight(at.effect.localBeat(), i), c.weights[i])
                << "beat " << c.beats << ", point " << i;
            if (c.beats < 4) {
                EXPECT_FLOAT_EQ(p.intensities[i], static_cast<float>(c.weights[i]))
                    << "beat " << c.beats << ", point " << i;
            }
        }
    }
}

TEST(OrangeEffect, PointAtTheOriginIsSeenAtTheCameraDistance) {
    // clang-format off
    const struct {
        double beats;
        float distance;
        float intensity0;  // point 0 at the origin
    } cases[] = {
        {0, 1, 4},
        {6, 1, 0},    // halfway from the weight (6 at beat 6) to weight x depth: zero
        {8, 1, -10},  // weight 10 x depth -1
        {12, 1, -8},
        {14, 5000.5f, -12 * 5000.5f},
    };
    // clang-format on
    for (const auto& c : cases) {
        const AtTime at(c.beats * BEAT);
        EXPECT_NEAR(at.effect.cameraDistance(), c.distance, c.distance * 1e-5) << "beat " << c.beats;
        const OrangeEffect::Points p = at.effect.points();
        EXPECT_FLOAT_EQ(p.positions[0].x, 0);
        EXPECT_FLOAT_EQ(p.positions[0].y, 0);
        EXPECT_NEAR(p.positions[0].z, -c.distance, c.distance * 1e-5) << "beat " << c.beats;
        EXPECT_NEAR(p.intensities[0], c.intensity0, std::abs(c.intensity0) * 1e-4 + 1e-4) << "beat " << c.beats;
    }
}

// The points hang on undamped springs of 0.3 / s² around the centre: one let go at rest a unit
// out swings through the centre to the other side in pi / sqrt(0.3) = 5.7 s, the weak random
// push (0.03 of a bell-shaped draw per second) bending its course by a hundredth at most. With
// damping it would fall short; without the spring it would not come back.
TEST(OrangeEffect, PointsSwingOnUndampedSpringsAroundTheCentre) {
    AtTime at(0);
    OrangeEffect::Ball& b = at.effect.balls()[0];
    b.position = vec3f(1, 0, 0);
    b.velocity = vec3f(0, 0, 0);
    const double halfPeriod = 3.14159265 / std::sqrt(0.3);
    for (int n = 0; n < static_cast<int>(halfPeriod / 0.001); ++n) at.effect.update(0.001);
    EXPECT_NEAR(b.position.x, -1, 0.02);
    EXPECT_NEAR(b.velocity.x, 0, 0.02);
    EXPECT_NEAR(b.position.y, 0, 0.01);
    EXPECT_NEAR(b.position.z, 0, 0.01);
}

class OrangeEffectGL : public support::GLTest {};

// Load scatters the points from the program-wide generator: from any state they start near the
// centre, in the picture plane and moving within it, no two alike, and over the whole scene at
// 60 frames a second they keep swinging around the centre and stay close to that plane. The
// same state gives the same scatter and motion again (a seek's fresh copy of the effects relies
// on it), another state another scatter.
TEST_F(OrangeEffectGL, LoadScattersThePointsNearTheCentreInThePicturePlane) {
    std::vector<std::vector<OrangeEffect::Ball>> scatters;
    for (const std::uint32_t state : {0u, 12345u, 0xdeadbeefu}) {
        SCOPED_TRACE(testing::Message() << "generator state " << state);
        util::setRandomState(state);
        OrangeEffect effect(vec2d(432 / 11.0, 528 / 11.0), 0);
        effect.load();
        const std::vector<OrangeEffect::Ball> start = effect.balls();
        ASSERT_EQ(start.size(), static_cast<size_t>(OrangeEffect::BALL_COUNT));
        for (size_t i = 0; i < start.size(); ++i) {
            const OrangeEffect::Ball& b = start[i];
            EXPECT_TRUE(std::abs(b.position.x) < 1 && std::abs(b.position.y) < 1 && b.position.z == 0)
                << "point " << i << " at " << b.position.toString();
            EXPECT_TRUE(std::abs(b.velocity.x) < 1 && std::abs(b.velocity.y) < 1 && b.velocity.z == 0)
                << "point " << i << " moving " << b.velocity.toString();
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(b.position == start[j].position) << "points " << j << ", " << i;
        }
        for (const auto& other : scatters) EXPECT_FALSE(other[0].position == start[0].position);
        scatters.push_back(start);

        // The whole scene, 8.7 s: a point's swing reaches at most sqrt(2 + 2 / 0.3) = 2.94 from the
        // centre, and the push moves it out of the plane by a few thousandths.
        for (int frame = 0; frame < 96 * 60 / 11; ++frame) effect.update(1 / 60.0);
        const std::vector<OrangeEffect::Ball> end = effect.balls();
        for (size_t i = 0; i < end.size(); ++i) {
            EXPECT_LT(length(end[i].position), 2.95f) << "point " << i << " at " << end[i].position.toString();
            EXPECT_LT(std::abs(end[i].position.z), 0.05f) << "point " << i << " at " << end[i].position.toString();
        }

        util::setRandomState(state);
        OrangeEffect again(vec2d(432 / 11.0, 528 / 11.0), 0);
        again.load();
        for (int frame = 0; frame < 96 * 60 / 11; ++frame) again.update(1 / 60.0);
        for (size_t i = 0; i < end.size(); ++i) {
            EXPECT_TRUE(again.balls()[i].position == end[i].position) << "point " << i;
            EXPECT_TRUE(again.balls()[i].velocity == end[i].velocity) << "point " << i;
        }
    }
}

}  // namespace
