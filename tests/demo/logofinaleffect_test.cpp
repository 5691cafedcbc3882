// The closing logo's fade-in: timed in seconds, not beats, and held once complete.
#include "demo/logofinaleffect.h"

#include <gtest/gtest.h>

namespace {

TEST(LogoFinalEffect, FadesInOverFourSeconds) {
    demo::LogoFinalEffect logo(util::geometry::vec2d(1296 / 11.0, 1368 / 11.0), 1);
    const struct {
        double seconds;
        float alpha;
    } cases[] = {{0, 0}, {1, 0.15625f}, {2, 0.5f}, {4, 1}, {6, 1}};
    for (const auto& c : cases) {
        logo.setTime(logo.start() + c.seconds);
        EXPECT_NEAR(logo.alpha(), c.alpha, 1e-5) << c.seconds << " s";
    }
}

}  // namespace
