// The application's arithmetic: the letterboxed picture rectangle and the frames a capture
// writes.
#include "demo/ql01.h"

#include <gtest/gtest.h>

namespace {

using demo::Viewport;

TEST(QL01, PictureRectangleLetterboxesToTheRatio) {
    const float r16_9 = static_cast<float>(16.0 / 9.0);
    const float r4_3 = static_cast<float>(4.0 / 3.0);
    const float r16_10 = 1.6f;
    const struct {
        int width, height;
        float ratio;
        const char* ratioName;
        Viewport expected;
    } cases[] = {
        // The single-precision ratios lie just above the fractions: a screen of that exact
        // shape loses one row.
        {1920, 1080, r16_9, "16/9", {0, 0, 1920, 1079}},  {1280, 720, r16_9, "16/9", {0, 0, 1280, 719}},
        {1024, 768, r4_3, "4/3", {0, 0, 1024, 767}},      {1280, 1024, 1.25f, "5/4", {0, 0, 1280, 1024}},
        {1280, 1024, r16_9, "16/9", {0, 152, 1280, 719}}, {1920, 1080, r4_3, "4/3", {240, 0, 1440, 1080}},
        {1280, 1024, r4_3, "4/3", {0, 32, 1280, 959}},    {1920, 1200, r16_10, "16/10", {0, 0, 1920, 1199}},
        {1920, 1200, r16_9, "16/9", {0, 60, 1920, 1079}}, {1281, 720, r16_9, "16/9", {0, 0, 1280, 720}},
    };
    for (const auto& c : cases) {
        const Viewport got = demo::QL01::pictureRectangle(c.width, c.height, c.ratio);
        EXPECT_EQ(got, c.expected) << c.width << " x " << c.height << " at " << c.ratioName << ": got (" << got.x
                                   << ", " << got.y << ", " << got.width << ", " << got.height << ")";
    }
}

TEST(QL01, CaptureCoversTheDemoUpToItsLastFrame) {
    const double end = 1368 / 11.0;
    // The last frame is the first whose time is at or after the end of the last effect.
    EXPECT_EQ(demo::QL01::firstCaptureFrame(0, 60), 0);
    EXPECT_EQ(demo::QL01::lastCaptureFrame(end, std::nullopt, 60), 7462);  // 124.3666 s
    EXPECT_EQ(demo::QL01::lastCaptureFrame(39.0, std::nullopt, 60), 2340);
    // -from picks the first frame at or after it, -to stops before it.
    EXPECT_EQ(demo::QL01::firstCaptureFrame(8 * 60 / 110.0, 60), 262);
    EXPECT_EQ(demo::QL01::firstCaptureFrame(2.5, 60), 150);
    EXPECT_EQ(demo::QL01::lastCaptureFrame(end, 2.5, 60), 149);
    EXPECT_EQ(demo::QL01::lastCaptureFrame(end, 2.51, 60), 150);
    EXPECT_EQ(demo::QL01::lastCaptureFrame(end, 1000.0, 25), 3110);
    EXPECT_EQ(demo::QL01::firstCaptureFrame(0.1, 30), 3);
}

}  // namespace
