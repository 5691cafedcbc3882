// The first paper scene: where a figure stands along the escalator and in its hops, the view's
// halt, centring, spin and zoom, and, on the real driver and GL, the entrances of the street,
// the figures' schedule and the orange figure that the view follows.
#include "demo/scene20.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "demo/demo.h"
#include "demo/scene20silhouette.h"
#include "support/glwindow.h"

namespace {

using demo::Scene20;
using demo::scene20::Silhouette;
using util::geometry::vec2d;
using util::geometry::vec3f;

constexpr float BEAT = 60.0f / 110;

TEST(Scene20Path, FollowsTheEscalatorAndHopsAroundFourBeats) {
    const struct {
        float walk;
        float beats;
        float x, y;
    } cases[] = {
        // The corners, 0.02 above the path, with no hop near.
        {0.0f, 0, -1, 0.22f},
        {0.2f, 0, -0.6f, 0.22f},
        {0.45f, 2, -0.1f, -0.18f},
        {0.7f, 10, 0.4f, -0.58f},
        {0.85f, 0, 0.85f, -0.58f},
        {1.0f, 0, 1.3f, -0.58f},  // not clamped at the end
        // Halfway down, q = 0.1: the hop peaks 0.1 beat before each mark, half height a quarter
        // beat either side, and lands half a beat after the peak.
        {0.5f, 16.4f, 0, -0.14f},
        {0.5f, 16.15f, 0, -0.17f},
        {0.5f, 16.65f, 0, -0.17f},
        {0.5f, 16.9f, 0, -0.26f},
        {0.5f, 20.4f, 0, -0.14f},
        {0.5f, 24.4f, 0, -0.14f},
        {0.5f, 18.4f, 0, -0.26f},
        // At the start of the walk the hop peaks on the mark itself.
        {0.0f, 28.5f, -1, 0.34f},
        {0.0f, 28.0f, -1, 0.22f},
    };
    for (const auto& c : cases) {
        const vec3f got = Silhouette::pathPosition(c.walk, c.beats);
        SCOPED_TRACE(testing::Message() << "walk " << c.walk << " at beat " << c.beats << ": " << got.toString());
        EXPECT_NEAR(got.x, c.x, 1e-5);
        EXPECT_NEAR(got.y, c.y, 1e-5);
        EXPECT_EQ(got.z, 0);
    }
}

TEST(Scene20View, HaltsCentresThenSpinsOneTurnWhileZoomingIn) {
    const double twoPi = 2 * std::acos(-1.0);
    const struct {
        float beats;
        float zoom, spin, follow;
        float tolerance;
    } cases[] = {
        {0, 1, 0, 0, 1e-6f},
        {6, 1.3f + 0.4f * 6 * BEAT / 48, 0, 0, 1e-5f},
        {32, 1.3f + 0.4f * 32 * BEAT / 48, 0, 0, 1e-5f},
        {38, 1.3f + 0.5f + 0.4f * 38 * BEAT / 48, 0, 0.5f, 1e-5f},
        // Halfway through the spin: half a turn, the zoom halfway to its 100-fold term.
        {44, 2.3f + 0.4f * 44 * BEAT / 48 + 50, static_cast<float>(twoPi / 2), 1, 1e-4f},
        // Just before the end of the scene: nearly a full turn and about 202.5 times.
        {47.999f, 202.3f + 0.4f * 48 * BEAT / 48, static_cast<float>(twoPi), 1, 2e-2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "beat " << c.beats);
        const float lt = c.beats * BEAT;
        EXPECT_NEAR(Scene20::zoom(lt, BEAT), c.zoom, c.tolerance * std::max(1.0f, c.zoom));
        EXPECT_NEAR(Scene20::spin(lt, BEAT), c.spin, c.tolerance);
        EXPECT_NEAR(Scene20::follow(lt, BEAT), c.follow, c.tolerance);
    }
}

// The scene alone on the driver from demo time 0, stepped at 60 frames per second.
class Scene20Run : public ::testing::Test {
protected:
    static void SetUpTestSuite() { support::GLWindow::open(160, 90); }

    Scene20Run() : driver_(demo::Viewport{0, 0, 160, 90}, "", 2.2f) {
        auto scene = std::make_unique<Scene20>(vec2d(0, 48 * BEAT), 0);
        scene_ = scene.get();
        driver_.add(std::move(scene));
        driver_.load();
    }

    // Updates frame by frame up to `beats` (local beats, the scene starting at demo time 0); the
    // first frame is the start of the clock, with no time elapsed before it.
    void runTo(double beats) {
        for (; frame_ / 60.0 < beats * BEAT; ++frame_) driver_.update(frame_ / 60.0, frame_ == 0 ? 0 : 1 / 60.0);
    }

    vec3f placeOf(int object) const { return scene_->objects().at(static_cast<size_t>(object))->position; }

    demo::Demo driver_;
    Scene20* scene_;
    long frame_ = 0;
};

TEST_F(Scene20Run, StreetRisesAndSlidesIntoPlaceOnItsBeats) {
    // Objects: the tower, 32 figures, the escalator halves (33, 34), the walls (35, 36).
    const struct {
        int object;
        const char* name;
        vec3f atStart, inPlace;
        double inPlaceFromBeat;
    } cases[] = {
        {33, "escalator", {-3, 0, 0}, {0, 0, 0}, 4},
        {34, "escalator's lower landing", {3, 0, 0}, {0, 0, 0}, 4},
        {35, "left wall", {0, -3, 0}, {0, 0, 0}, 2},
        {36, "right wall", {0, -3, 0}, {0, 0, 0}, 3},
    };
    auto expectAt = [](vec3f got, vec3f expected, const std::string& what) {
        EXPECT_TRUE(std::fabs(got.x - expected.x) < 1e-6f && std::fabs(got.y - expected.y) < 1e-6f && got.z == 0)
            << what << ": " << got.toString();
    };
    runTo(1e-6);
    for (const auto& c : cases) expectAt(placeOf(c.object), c.atStart, std::string(c.name) + " at the start");
    for (double beat : {2.0, 3.0, 4.0}) {
        runTo(beat + 0.05);
        for (const auto& c : cases) {
            const std::string what = std::string(c.name) + " just after beat " + std::to_string(int(beat));
            if (beat >= c.inPlaceFromBeat)
                expectAt(placeOf(c.object), c.inPlace, what);
            else
                EXPECT_GT(std::fabs(placeOf(c.object).x) + std::fabs(placeOf(c.object).y), 0.1f) << what;
        }
    }
}

TEST_F(Scene20Run, OneFigureABeatFromBeatFiveTheTwentyFifthOrange) {
    runTo(4.99);
    EXPECT_EQ(scene_->spawnCount(), 0);
    for (int i = 0; i < Scene20::SILHOUETTE_COUNT; ++i) EXPECT_FALSE(scene_->silhouette(i).active()) << "figure " << i;
    runTo(5.05);
    EXPECT_EQ(scene_->spawnCount(), 1);
    EXPECT_TRUE(scene_->silhouette(0).active());

    // Until it starts at beat 29 the orange figure waits off-screen; the view does not follow
    // anything before beat 32.
    runTo(28.95);
    EXPECT_EQ(scene_->spawnCount(), 24);
    EXPECT_EQ(scene_->silhouette(Scene20::ORANGE_FIGURE).position.toString(), vec3f(-10, 0, 0).toString());
    runTo(29.05);
    const Silhouette& orange = scene_->silhouette(Scene20::ORANGE_FIGURE);
    EXPECT_EQ(orange.kind, 3);
    EXPECT_EQ(orange.color.toString(), util::geometry::vec4f(1, 0.5f, 0, 1).toString());
    EXPECT_TRUE(orange.active());

    // Everyone halts between beats 32 and 36 and stays put; the ring wraps from beat 37 on
    // without touching the orange figure.
    runTo(36);
    const float halted = orange.walk;
    EXPECT_GT(halted, 0.3f);
    EXPECT_LT(halted, 0.5f);
    runTo(47.9);
    EXPECT_EQ(orange.walk, halted);
    EXPECT_EQ(orange.kind, 3);
    EXPECT_EQ(scene_->spawnCount(), 43);
    // The figures of the other picture kinds were started by their numbers: 16 and 19.
    EXPECT_EQ(scene_->silhouette(16).kind, 1);
    EXPECT_EQ(scene_->silhouette(19).kind, 2);
    EXPECT_EQ(scene_->silhouette(17).kind, 0);
}

}  // namespace
