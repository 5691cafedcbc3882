// The closing balls: where load scatters them and their hues, the undamped springs, the
// positions the shader receives from the fixed camera, the tiles each ball reaches, and a
// picture of them: each lit where it is in its own hue, the ground dark far from them, no seam
// at the tiles' edges. The golden frames pin what the scene looks like; these pin what holds
// wherever the balls are.
#include "demo/balleffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "demo/demo.h"
#include "gl/fbo.h"
#include "support/glwindow.h"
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

// The hue of an RGB colour as a fraction of the colour circle (0 red, 1/3 green, 2/3 blue).
float hue(float r, float g, float b) {
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    if (high - low < 1e-6f) return 0;
    float h = high == r ? (g - b) / (high - low) : high == g ? 2 + (b - r) / (high - low) : 4 + (r - g) / (high - low);
    return h < 0 ? h / 6 + 1 : h / 6;
}

// The distance between two hues around the circle.
float hueDistance(float a, float b) {
    const float d = std::abs(a - b);
    return std::min(d, 1 - d);
}

// Whatever the generator's state, every ball starts inside the unit cube, drifting at under
// half a unit per second, with an intensity in [0, 1); ball i takes hue i / 8 in the same muted
// pastel (saturation 0.4, lightness 0.5), so the eight hues go once around the circle.
TEST_F(BallEffectTest, LoadScattersTheBallsInsideTheCubeAndSpacesTheHues) {
    for (const std::uint32_t state : {777u, 0u, 0xdeadbeefu}) {
        SCOPED_TRACE(testing::Message() << "generator state " << state);
        util::setRandomState(state);
        BallEffect effect(vec2d(1200 / 11.0, 1368 / 11.0), 0);
        effect.load();
        ASSERT_EQ(effect.balls().size(), static_cast<size_t>(BallEffect::BALL_COUNT));
        for (int i = 0; i < BallEffect::BALL_COUNT; ++i) {
            const BallEffect::Ball& b = effect.balls()[i];
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_LT(std::abs(b.position[axis]), 1) << "ball " << i << " at " << b.position.toString();
                EXPECT_LT(std::abs(b.velocity[axis]), 0.5f) << "ball " << i << " moving " << b.velocity.toString();
            }
            EXPECT_TRUE(b.intensity >= 0 && b.intensity < 1) << "ball " << i << ": " << b.intensity;
            const float high = std::max({b.color.x, b.color.y, b.color.z});
            const float low = std::min({b.color.x, b.color.y, b.color.z});
            EXPECT_NEAR(hueDistance(hue(b.color.x, b.color.y, b.color.z), i / 8.0f), 0, 1e-4) << "ball " << i;
            EXPECT_NEAR((high + low) / 2, 0.5f, 1e-4) << "ball " << i << ": lightness";
            EXPECT_NEAR(high - low, 0.4f, 1e-4) << "ball " << i << ": saturation 0.4 at lightness 0.5";
            EXPECT_EQ(b.color.w, 1) << "ball " << i;
        }
    }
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

// The balls in a demo of their own, drawn through the whole post chain into a 16:9 window.
class BallPicture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 160;
    static constexpr int HEIGHT = 90;
    static void SetUpTestSuite() { support::GLWindow::open(WIDTH, HEIGHT); }

    // Puts ball i at the screen point (x, y) in height units (y up; x within +-16/9), in the
    // picture plane, seen from the camera two units away through a lens of 1.6; the balls not
    // listed go far out of view. Renders the frame and reads the window back.
    std::vector<support::RGBA> render(const std::vector<std::pair<int, vec2d>>& placed) {
        for (BallEffect::Ball& b : balls_->balls()) b.position = vec3f(100, 100, 0);
        for (const auto& [i, at] : placed)
            balls_->balls()[i].position = vec3f(static_cast<float>(at.x / 0.8), static_cast<float>(at.y / 0.8), 0);
        demo_.update(0, 0);  // standing still
        demo_.render(0);
        gl::FBO::screen().bind();
        return support::GLWindow::readPixels(0, 0, WIDTH, HEIGHT);
    }

    // The pixel at screen point (x, y).
    static const support::RGBA& at(const std::vector<support::RGBA>& pixels, vec2d point) {
        const int px = static_cast<int>((point.x * HEIGHT / WIDTH + 1) / 2 * WIDTH);
        const int py = static_cast<int>((point.y + 1) / 2 * HEIGHT);
        return pixels[static_cast<size_t>(py) * WIDTH + px];
    }

    static float brightness(const support::RGBA& p) { return std::max({p.r, p.g, p.b}); }

    void SetUp() override {
        auto balls = std::make_unique<BallEffect>(vec2d(0, 10), 0);
        balls_ = balls.get();
        demo_.add(std::move(balls));
        demo_.load();
    }

    demo::Demo demo_{demo::Viewport{0, 0, WIDTH, HEIGHT}, "", 2.2f};
    BallEffect* balls_ = nullptr;
};

// Eight balls on a ring, each lit at its centre in its own hue, one eighth of the circle from
// its neighbours', and the corners, far from every ball, dark.
TEST_F(BallPicture, EachBallIsLitWhereItIsInItsOwnHue) {
    std::vector<std::pair<int, vec2d>> ring;
    for (int i = 0; i < BallEffect::BALL_COUNT; ++i) {
        const double angle = 2 * M_PI * i / BallEffect::BALL_COUNT;
        ring.emplace_back(i, vec2d(0.65 * std::cos(angle), 0.65 * std::sin(angle)));
    }
    const std::vector<support::RGBA> pixels = render(ring);
    for (const auto& [i, point] : ring) {
        const support::RGBA& p = at(pixels, point);
        EXPECT_GT(brightness(p), 0.3f) << "ball " << i << ": " << support::toString(p);
        EXPECT_LT(hueDistance(hue(p.r, p.g, p.b), i / 8.0f), 1 / 32.0f) << "ball " << i << ": " << support::toString(p);
    }
    for (const vec2d corner : {vec2d(-1.7, -0.95), vec2d(1.7, -0.95), vec2d(-1.7, 0.95), vec2d(1.7, 0.95)}) {
        const support::RGBA& p = at(pixels, corner);
        EXPECT_LT(brightness(p), 0.06f) << "corner " << corner.x << ", " << corner.y << ": " << support::toString(p);
    }
}

// One ball in the middle of the screen against the empty ground, along the row through it:
// lit where it is, nothing of it 25 pixels away (its radius is at most 0.28 x 0.8 height
// units, 10 pixels, and its halo fades within a few more), and from its edge outwards the
// picture only darkens, the halo fading and the ground darkening away from the middle. A tile
// drawn with the wrong coordinates would show as a step up.
TEST_F(BallPicture, BallIsLitWhereItIsAndDarkFarFromIt) {
    const std::vector<support::RGBA> ground = render({});
    const std::vector<support::RGBA> pixels = render({{2, vec2d(0, 0)}});
    const int row = HEIGHT / 2, middle = WIDTH / 2;
    auto brightnessAt = [&](const std::vector<support::RGBA>& picture, int x) {
        return brightness(picture[static_cast<size_t>(row) * WIDTH + x]);
    };
    EXPECT_GT(brightnessAt(pixels, middle), brightnessAt(ground, middle) + 0.25f);
    for (int x = 0; x < WIDTH; ++x) {
        if (std::abs(x - middle) < 25) continue;
        EXPECT_NEAR(brightnessAt(pixels, x), brightnessAt(ground, x), 1.5f / 255) << "column " << x;
    }
    for (const int direction : {-1, 1}) {
        for (int x = middle + 12 * direction; x + direction >= 0 && x + direction < WIDTH; x += direction)
            EXPECT_LE(brightnessAt(pixels, x + direction), brightnessAt(pixels, x) + 1.5f / 255)
                << "column " << x + direction << " after " << x;
    }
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
