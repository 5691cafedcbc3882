// The application's letterboxed picture rectangle, and a captured frame against the live frame
// of the same moment.
#include "demo/ql01.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "demo/apprunner.h"
#include "demo/framecapture.h"
#include "demo/scene30.h"
#include "demo/tunneleffect.h"
#include "support/glwindow.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using demo::Viewport;
using util::geometry::vec2d;

TEST(QL01, PictureRectangleLetterboxesToTheRatio) {
    const float r16_9 = static_cast<float>(16.0 / 9.0);
    const float r4_3 = static_cast<float>(4.0 / 3.0);
    const float r16_10 = 1.6f;
    // clang-format off
    const struct {
        int width, height;
        float ratio;
        const char* ratioName;
        Viewport expected;
    } cases[] = {
        // The single-precision ratios lie just above the fractions: a screen of that exact
        // shape loses one row.
        {1920, 1080, r16_9, "16/9", {0, 0, 1920, 1079}},
        {1280, 720, r16_9, "16/9", {0, 0, 1280, 719}},
        {1024, 768, r4_3, "4/3", {0, 0, 1024, 767}},
        {1280, 1024, 1.25f, "5/4", {0, 0, 1280, 1024}},
        {1280, 1024, r16_9, "16/9", {0, 152, 1280, 719}},
        {1920, 1080, r4_3, "4/3", {240, 0, 1440, 1080}},
        {1280, 1024, r4_3, "4/3", {0, 32, 1280, 959}},
        {1920, 1200, r16_10, "16/10", {0, 0, 1920, 1199}},
        {1920, 1200, r16_9, "16/9", {0, 60, 1920, 1079}},
        {1281, 720, r16_9, "16/9", {0, 0, 1280, 720}},
    };
    // clang-format on
    for (const auto& c : cases) {
        const Viewport got = demo::QL01::pictureRectangle(c.width, c.height, c.ratio);
        EXPECT_EQ(got, c.expected) << c.width << " x " << c.height << " at " << c.ratioName << ": got (" << got.x
                                   << ", " << got.y << ", " << got.width << ", " << got.height << ")";
    }
}

// The tunnel clears with white, the colour the paper scenes before it leave in force. A capture
// that starts inside the tunnel never draws them, and the capture clears its letterbox bars
// with black: neither may show in the tunnel, nor in what is drawn after a captured frame.
TEST(QL01, CapturedTunnelFrameIsTheLiveFrame) {
    constexpr int WIDTH = 160, HEIGHT = 120;  // 16:9 in a 4:3 window: bars above and below
    support::GLWindow& window = support::GLWindow::open(WIDTH, HEIGHT);
    demo::Demo d(demo::QL01::pictureRectangle(WIDTH, HEIGHT, 16.0f / 9), "", 2.2f);
    d.add(std::make_unique<demo::Scene30>(vec2d(528 / 11.0, 720 / 11.0), 0));
    d.add(std::make_unique<demo::TunnelEffect>(vec2d(720 / 11.0, 1200 / 11.0), 0));
    d.load();
    d.start(0);
    const double paperTime = 60, tunnelTime = 82.5;
    d.update(tunnelTime, 1 / 60.0);

    const support::TempDir dir;
    const fs::path& folder = dir.folder();
    demo::FrameCapture writer(folder.string(), WIDTH, HEIGHT, 60, false, 0);
    struct State {
        std::array<GLfloat, 4> clearColour;
        std::array<GLint, 4> viewport;
        bool operator==(const State&) const = default;
    };
    auto state = [] {
        State s{};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour.data());
        glGetIntegerv(GL_VIEWPORT, s.viewport.data());
        return s;
    };

    // As a capture from inside the tunnel: nothing drawn since the loading screen.
    demo::CaptureRun::captureFrame(d, writer, WIDTH, HEIGHT, tunnelTime, 1);
    support::GLWindow::swap();
    // As a live run: a paper scene, then the tunnel.
    d.render(paperTime);
    support::GLWindow::swap();
    d.render(tunnelTime);
    const std::vector<unsigned char> live = window.readFrame();
    support::GLWindow::swap();
    // A capture after the same frames.
    demo::CaptureRun::captureFrame(d, writer, WIDTH, HEIGHT, tunnelTime, 2);
    support::GLWindow::swap();
    // The frame at the end, where no effect draws and so none sets a state of its own: what
    // the capture changed shows in the state the next frame finds.
    d.render(d.endTime());
    const State afterLive = state();
    support::GLWindow::swap();
    demo::CaptureRun::captureFrame(d, writer, WIDTH, HEIGHT, d.endTime(), 3);
    const State afterCapture = state();
    support::GLWindow::swap();
    writer.finish();

    EXPECT_TRUE(afterCapture == afterLive)
        << "clear colour " << afterCapture.clearColour[0] << ", " << afterCapture.clearColour[1] << ", "
        << afterCapture.clearColour[2] << " after a captured frame, " << afterLive.clearColour[0] << ", "
        << afterLive.clearColour[1] << ", " << afterLive.clearColour[2] << " after a live one";
    support::Picture shown{WIDTH, HEIGHT, std::vector<unsigned char>(static_cast<size_t>(WIDTH) * HEIGHT * 3)};
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            for (int c = 0; c < 3; ++c)
                shown.rgb[(static_cast<size_t>(y) * WIDTH + x) * 3 + c] =
                    live[(static_cast<size_t>(HEIGHT - 1 - y) * WIDTH + x) * 4 + c];
    // The far end of the tube, near the middle of the picture, is the white of the clear; the
    // tube's lines are cyan.
    int whitest = 0;
    for (int y = HEIGHT / 4; y < HEIGHT * 3 / 4; ++y)
        for (int x = WIDTH / 4; x < WIDTH * 3 / 4; ++x)
            whitest = std::max(whitest, int(*std::min_element(shown.at(x, y), shown.at(x, y) + 3)));
    EXPECT_GT(whitest, 200);
    for (const char* frame : {"frame000001.png", "frame000002.png"}) {
        const support::Picture captured = support::readPicture(folder / frame);
        ASSERT_EQ(captured.width, WIDTH) << frame;
        const support::Difference diff = support::compare(captured, shown);
        EXPECT_LT(diff.meanMax, 0.5) << frame;
        EXPECT_EQ(diff.strongShare, 0) << frame;
    }
}

}  // namespace
