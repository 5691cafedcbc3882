// The frames of a span of demo time on the fixed step of a capture and of a seek.
#include "demo/framestep.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using demo::FrameStep;

TEST(FrameStep, SpanCoversTheDemoUpToItsLastFrame) {
    const double end = 1368 / 11.0;
    const FrameStep at60(60);
    // The last frame is the first whose time is at or after the end of the last effect.
    EXPECT_EQ(at60.span(0, std::nullopt, end).first, 0);
    EXPECT_EQ(at60.span(0, std::nullopt, end).last, 7462);  // 124.3666 s
    EXPECT_EQ(at60.span(0, std::nullopt, 39.0).last, 2340);
    // -from picks the first frame at or after it, -to stops before it.
    EXPECT_EQ(at60.firstAtOrAfter(8 * 60 / 110.0), 262);
    EXPECT_EQ(at60.firstAtOrAfter(2.5), 150);
    EXPECT_EQ(at60.span(0, 2.5, end).last, 149);
    EXPECT_EQ(at60.span(0, 2.51, end).last, 150);
    EXPECT_EQ(FrameStep(25).span(0, 1000.0, end).last, 3110);
    EXPECT_EQ(FrameStep(30).firstAtOrAfter(0.1), 3);
    EXPECT_EQ(at60.span(2.5, 2.51, end).count(), 1);
    EXPECT_TRUE(at60.span(2.5, 2.5, end).empty());
    // Times far beyond any frame number a 64-bit integer holds: past the demo, or to its end.
    for (const double huge : {1e18, 1e300}) {
        EXPECT_TRUE(FrameStep(1000).span(huge, std::nullopt, end).empty()) << huge;
        EXPECT_EQ(at60.span(0, huge, end).last, 7462) << huge;
    }
}

}  // namespace
