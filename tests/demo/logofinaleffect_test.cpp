// The closing logo's fade-in, timed in seconds, not beats, and held once complete; the part of
// its picture it draws.
#include "demo/logofinaleffect.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(LogoFinalEffect, FadesInOverFourSeconds) {
    demo::LogoFinalEffect logo(util::geometry::vec2d(1296 / 11.0, 1368 / 11.0), 1);
    // clang-format off
    const struct {
        double seconds;
        float alpha;
    } cases[] = {
        {0, 0},
        {1, 0.15625f},
        {2, 0.5f},
        {4, 1},
        {6, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        logo.setTime(logo.start() + c.seconds);
        EXPECT_NEAR(logo.alpha(), c.alpha, 1e-5) << c.seconds << " s";
    }
}

// The quad is cut to the texels that can show: every texel of alpha above 0, its colour or its
// neighbours' whatever they are, stays inside, with the margin kept inside the picture.
TEST(LogoFinalEffect, VisibleBoxHoldsEveryTexelWithAlpha) {
    constexpr int W = 8, H = 4;
    const struct {
        std::vector<std::pair<int, int>> opaque;  // (x, y) of texels with alpha 1
        int margin;
        util::geometry::vec4f box;
    } cases[] = {
        {{}, 1, {0, 0, 0, 0}},
        {{{3, 1}}, 0, {3 / 8.0f, 1 / 4.0f, 4 / 8.0f, 2 / 4.0f}},
        {{{3, 1}}, 1, {2 / 8.0f, 0, 5 / 8.0f, 3 / 4.0f}},
        {{{0, 0}, {7, 3}}, 2, {0, 0, 1, 1}},
        {{{6, 2}, {2, 1}}, 1, {1 / 8.0f, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> rgba(W * H * 4, 255);
        for (int i = 0; i < W * H; ++i) rgba[i * 4 + 3] = 0;
        for (const auto& [x, y] : c.opaque) rgba[(y * W + x) * 4 + 3] = 1;
        const util::geometry::vec4f box = demo::LogoFinalEffect::visibleBox(rgba.data(), W, H, c.margin);
        EXPECT_EQ(box.x, c.box.x) << c.opaque.size() << " texels, margin " << c.margin;
        EXPECT_EQ(box.y, c.box.y) << c.opaque.size() << " texels, margin " << c.margin;
        EXPECT_EQ(box.z, c.box.z) << c.opaque.size() << " texels, margin " << c.margin;
        EXPECT_EQ(box.w, c.box.w) << c.opaque.size() << " texels, margin " << c.margin;
    }
}

}  // namespace
