// The orange glow's time functions and point simulation: the zoom that settles within two
// beats, the weights that rotate with the beat, the camera that backs away in the last quarter,
// and the order in which it draws from the program-wide generator.
#include "demo/orangeeffect.h"

#include <gtest/gtest.h>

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
    const struct {
        double beats;
        int weights[OrangeEffect::BALL_COUNT];
    } cases[] = {
        {0.0, {4, 6, 8, 10, 12}}, {0.99, {4, 6, 8, 10, 12}}, {1.0, {6, 8, 10, 12, 4}},
        {3.5, {10, 12, 4, 6, 8}}, {5.0, {4, 6, 8, 10, 12}},
    };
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
    const struct {
        double beats;
        float distance;
        float intensity0;  // point 0 at the origin
    } cases[] = {
        {0, 1, 4},   {6, 1, 0},  // halfway from the weight (6 at beat 6) to weight x depth: zero
        {8, 1, -10},             // weight 10 x depth -1
        {12, 1, -8}, {14, 5000.5f, -12 * 5000.5f},
    };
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

class OrangeEffectGL : public support::GLTest {};

TEST_F(OrangeEffectGL, LoadScattersThePointsFromTheGeneratorAndUpdateKeepsItsOrder) {
    util::setRandomState(12345);
    OrangeEffect effect(vec2d(0, 10), 0);
    effect.load();
    util::setRandomState(12345);
    for (const auto& b : effect.balls()) {
        const float px = util::bellRandom(), py = util::bellRandom();
        const float vx = util::bellRandom(), vy = util::bellRandom();
        EXPECT_EQ(b.position, vec3f(px, py, 0));
        EXPECT_EQ(b.velocity, vec3f(vx, vy, 0));
    }
    EXPECT_EQ(util::randomState(), [] {
        util::setRandomState(12345);
        for (int i = 0; i < OrangeEffect::BALL_COUNT * 4 * 3; ++i) util::random();
        return util::randomState();
    }());

    // One step: the push (x, y, z drawn in that order) scaled by 0.03 dt, then the spring.
    const OrangeEffect::Ball before = effect.balls()[0];
    const std::uint32_t state = util::randomState();
    const float dt = 0.02f;
    effect.update(dt);
    util::setRandomState(state);
    const float gx = util::bellRandom(), gy = util::bellRandom(), gz = util::bellRandom();
    const vec3f v = before.velocity + vec3f(gx, gy, gz) * (dt * 0.03f) - before.position * (0.3f * dt);
    const OrangeEffect::Ball& after = effect.balls()[0];
    EXPECT_NEAR(after.velocity.x, v.x, 1e-6);
    EXPECT_NEAR(after.velocity.z, v.z, 1e-6);
    EXPECT_NEAR(after.position.y, before.position.y + v.y * dt, 1e-6);
}

}  // namespace
