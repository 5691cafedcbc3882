// The closing balls: what load draws from the program-wide generator and in which order, the
// hues, the undamped springs, and the positions the shader receives from the fixed camera.
#include "demo/balleffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/glwindow.h"
#include "util/colors.h"
#include "util/random.h"

namespace {

using demo::BallEffect;
using util::geometry::vec2d;
using util::geometry::vec3f;

class BallEffectTest : public support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        util::setRandomState(777);
        effect_.load();
    }
    BallEffect effect_{vec2d(1200 / 11.0, 1368 / 11.0), 0};
};

TEST_F(BallEffectTest, LoadDrawsPositionVelocityIntensityPerBallAndSpacesTheHues) {
    util::setRandomState(777);
    for (int i = 0; i < BallEffect::BALL_COUNT; ++i) {
        const BallEffect::Ball& b = effect_.balls()[i];
        const float px = util::bellRandom(), py = util::bellRandom(), pz = util::bellRandom();
        const float vx = util::bellRandom(), vy = util::bellRandom(), vz = util::bellRandom();
        const float intensity = util::random();
        EXPECT_EQ(b.position, vec3f(px, py, pz)) << "ball " << i;
        EXPECT_EQ(b.velocity, vec3f(vx, vy, vz) * 0.5f) << "ball " << i;
        EXPECT_EQ(b.intensity, intensity) << "ball " << i;
        EXPECT_EQ(b.color, util::hslToRgb(i / 8.0f, 0.4f, 0.5f, 1)) << "ball " << i;
    }
    // Hue 0 is red, hue 3/8 lies between green and cyan, hue 6/8 between blue and magenta.
    EXPECT_GT(effect_.balls()[0].color.x, effect_.balls()[0].color.y);
    EXPECT_GT(effect_.balls()[3].color.y, effect_.balls()[3].color.x);
    EXPECT_GT(effect_.balls()[6].color.z, effect_.balls()[6].color.y);
}

TEST_F(BallEffectTest, StandingStillStillAdvancesTheGeneratorNineValuesPerBall) {
    std::vector<vec3f> before;
    for (const auto& b : effect_.balls()) before.push_back(b.position);
    const std::uint32_t state = util::randomState();
    effect_.update(0);
    const std::uint32_t after = util::randomState();
    for (int i = 0; i < BallEffect::BALL_COUNT; ++i) EXPECT_EQ(effect_.balls()[i].position, before[i]);
    util::setRandomState(state);
    for (int i = 0; i < 9 * BallEffect::BALL_COUNT; ++i) util::random();
    EXPECT_EQ(after, util::randomState());
}

TEST_F(BallEffectTest, SpringsSwingThroughTheOriginWithoutDamping) {
    // A spring of 0.5 / s² swings in pi / sqrt(0.5) = 4.44 s from one side to the other; the
    // random push, at dt = 1 ms, moves the velocity by about 0.01 over that time. With damping
    // the ball would fall short of -1.
    BallEffect::Ball& b = effect_.balls()[0];
    b.position = vec3f(1, 0, 0);
    b.velocity = vec3f(0, 0, 0);
    const double halfPeriod = 3.14159265 / std::sqrt(0.5);
    for (int n = 0; n < static_cast<int>(halfPeriod / 0.001); ++n) effect_.update(0.001);
    EXPECT_NEAR(b.position.x, -1, 0.1);
    EXPECT_NEAR(b.velocity.x, 0, 0.1);
    EXPECT_NEAR(b.position.y, 0, 0.1);
}

TEST_F(BallEffectTest, ShaderSeesTheBallsFromTwoUnitsInFront) {
    const struct {
        vec3f position;
        vec3f seen;
    } cases[] = {
        {{0, 0, 0}, {0, 0, -2}},
        {{0.5f, 0.25f, 0}, {0.5f, 0.25f, -2}},
        {{0, 0, 1}, {0, 0, -3}},
    };
    for (const auto& c : cases) {
        effect_.balls()[0].position = c.position;
        effect_.fillUniforms();
        const vec3f got = effect_.positions()[0];
        EXPECT_NEAR(got.x, c.seen.x, 1e-6) << c.position.toString();
        EXPECT_NEAR(got.y, c.seen.y, 1e-6) << c.position.toString();
        EXPECT_NEAR(got.z, c.seen.z, 1e-6) << c.position.toString();
    }
    EXPECT_EQ(effect_.colors()[3], effect_.balls()[3].color);
    EXPECT_EQ(effect_.intensities()[5], effect_.balls()[5].intensity);
}

// A tile leaves out a ball only where the ball's halo is below exp(-12) at every pixel: the
// halo's term depends on the distance between the pixel's ray and the ball's centre, whichever
// side of the camera the centre lies on.
TEST(BallEffectTiles, ABallReachesTheTilesItsHaloLights) {
    const float radius = 0.25f;                           // the halo reaches 0.91 units
    const float atCentre[] = {-0.1f, -0.1f, 0.1f, 0.1f};  // a tile around the middle of the screen
    const float corner[] = {1.5f, 0.8f, 1.7f, 1.0f};      // the upper right corner of a 16:9 screen
    const struct {
        vec3f position;
        const float* tile;
        bool reaches;
    } cases[] = {
        {{0, 0, -2}, atCentre, true},       // straight ahead
        {{0, 0, -2}, corner, false},        // its halo is gone long before the corner
        {{0, 0, 2}, atCentre, true},        // behind the camera: its line still runs through the middle
        {{0, 0, 0.5f}, corner, true},       // the camera inside the halo: everywhere
        {{2.2f, 1.3f, -2}, corner, true},   // seen in the corner
        {{-2.2f, -1.3f, 2}, corner, true},  // behind, opposite the corner
        {{-2.2f, -1.3f, -2}, corner, false},
        // The ray of the tile's nearest pixel, (0.1, 0, -1.6), meets z = -3 at x = 0.1875 and
        // passes the centre at 0.998 times the distance in x: within the reach, and a fifth
        // beyond it (the test may keep a ball a little further than it reaches, never less).
        {{1.3f, 0, -3}, atCentre, false},
        {{1.08f, 0, -3}, atCentre, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BallEffect::reaches(c.position, radius, c.tile[0], c.tile[1], c.tile[2], c.tile[3]), c.reaches)
            << c.position.toString() << " tile from (" << c.tile[0] << ", " << c.tile[1] << ")";
}

}  // namespace
