// The second paper scene: the two levels of the path, and a whole run on the real driver and
// GL checked frame by frame: the walk on the upper level never goes back, every figure faces
// its way and takes the second picture on the lower level, but the orange figure 12 keeps its
// first picture throughout.
#include "demo/scene30.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "demo/demo.h"
#include "demo/scene30silhouette.h"
#include "support/glwindow.h"

namespace {

using demo::Scene30;
using demo::scene30::Silhouette;
using util::geometry::vec2d;
using util::geometry::vec3f;

constexpr float BEAT = 60.0f / 110;
constexpr float END = 43.0f / 30;

TEST(Scene30Path, UpperLevelToTheRightThenLowerLevelBack) {
    // clang-format off
    const struct {
        float walk;
        float x, y;
    } cases[] = {
        {0.0f, -END, 0.4f},
        {0.25f, 0, 0.4f},
        {0.4999f, END, 0.4f},
        {0.5f, END, -0.6f},  // exactly half: already the lower level's right end
        {0.75f, 0, -0.6f},
        {1.0f, -END, -0.6f},
    };
    // clang-format on
    for (const auto& c : cases) {
        const vec3f got = Silhouette::pathPosition(c.walk);
        EXPECT_NEAR(got.x, c.x, 1e-3) << "walk " << c.walk;
        EXPECT_NEAR(got.y, c.y, 1e-6) << "walk " << c.walk;
    }
}

TEST(Scene30Run, FiguresChangePictureOnTheLowerLevelButTheOrangeOneNever) {
    support::GLWindow::open(160, 90);
    demo::Demo driver(demo::Viewport{0, 0, 160, 90}, "", 2.2f);
    auto owned = std::make_unique<Scene30>(vec2d(0, 32 * BEAT), 0);
    Scene30& scene = *owned;
    driver.add(std::move(owned));
    driver.load();

    std::array<float, Scene30::SILHOUETTE_COUNT> lastWalk;
    lastWalk.fill(-1);
    bool orangeReachedLowerLevel = false;
    for (long frame = 0; frame / 60.0 < 32 * BEAT; ++frame) {
        driver.update(frame / 60.0, frame == 0 ? 0 : 1 / 60.0);
        if (frame / 60.0 < 2 * BEAT) {
            ASSERT_EQ(scene.spawnCount(), 0) << "no figure before beat 2";
        }
        for (int i = 0; i < Scene30::SILHOUETTE_COUNT; ++i) {
            const Silhouette& s = scene.silhouette(i);
            if (!s.active()) continue;
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", figure " << s.number << " at walk " << s.walk);
            ASSERT_EQ(s.facingLeft, s.walk > 0.5f);
            if (s.number == Scene30::ORANGE_FIGURE) {
                ASSERT_EQ(s.kind, Silhouette::KEEPS_PICTURE);
                ASSERT_EQ(s.color.toString(), util::geometry::vec4f(1, 0.5f, 0, 1).toString());
                orangeReachedLowerLevel |= s.walk > 0.5f;
            } else {
                ASSERT_EQ(s.kind, s.walk > 0.5f ? Silhouette::SECOND_PICTURE : Silhouette::FIRST_PICTURE);
                ASSERT_EQ(s.color.toString(), util::geometry::vec4f(0, 0, 0, 1).toString());
            }
            if (lastWalk[i] >= 0 && lastWalk[i] < 0.5f) {
                ASSERT_GE(s.walk, lastWalk[i]) << "the upper level's pace swings between 0 and 0.2 a second";
            }
            lastWalk[i] = s.walk;
        }
    }
    EXPECT_TRUE(orangeReachedLowerLevel);
    // One figure a beat from beat 2 to beat 31; the ring of 32 never wraps.
    EXPECT_EQ(scene.spawnCount(), 30);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(scene.silhouette(i).number, i);
}

}  // namespace
