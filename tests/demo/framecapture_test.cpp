// FrameCapture's own faults, below the whole program: a frame's pixels reach the PNG file in
// the right places and colours, frames from several writers land under their numbers, and a
// frame that cannot be written is reported instead of lost.
#include "demo/framecapture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/apprunner.h"
#include "gl/fbo.h"
#include "support/glwindow.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using demo::FrameCapture;

TEST(FrameCapture, PngHasTheFramesPixelsTopRowFirst) {
    // 3 x 2 BGRA, bottom row first as GL reads it; the unused fourth byte must not leak.
    const unsigned char bottom[3][4] = {{1, 2, 3, 99}, {250, 128, 0, 99}, {0, 0, 255, 99}};
    const unsigned char top[3][4] = {{10, 20, 30, 7}, {255, 255, 255, 7}, {0, 0, 0, 7}};
    FrameCapture::Frame frame;
    frame.number = 3;
    for (const auto* row : {bottom, top})
        for (int x = 0; x < 3; ++x) frame.pixels.insert(frame.pixels.end(), row[x], row[x] + 4);
    const auto png = FrameCapture::encodePng(frame, 3, 2);
    const support::TempDir dir;
    const fs::path file = dir.folder() / "frame.png";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);

    const support::Picture p = support::readPicture(file);
    ASSERT_EQ(p.width, 3);
    ASSERT_EQ(p.height, 2);
    for (int x = 0; x < 3; ++x) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(p.at(x, 0)[c], top[x][2 - c]) << "top row, x " << x << ", channel " << c;
            EXPECT_EQ(p.at(x, 1)[c], bottom[x][2 - c]) << "bottom row, x " << x << ", channel " << c;
        }
    }
}

// The planes of a 3 x 3 frame (odd sides: padded to 4 x 4 with black), against BT.601's
// studio-range values worked out by hand: white 235, black 16, pure red Y 81, U 90, V 240.
TEST(FrameCapture, VideoPictureHasTheFramesColoursTopRowFirst) {
    using Bgra = std::array<unsigned char, 4>;
    const Bgra white{255, 255, 255, 7}, black{0, 0, 0, 7}, red{0, 0, 255, 7}, blue{255, 0, 0, 7};
    // Top row first, as the video shows it.
    const Bgra rows[3][3] = {{red, red, white}, {red, red, black}, {blue, white, white}};
    FrameCapture::Frame frame;
    for (int y = 2; y >= 0; --y)  // GL's order: bottom row first
        for (const Bgra& p : rows[y]) frame.pixels.insert(frame.pixels.end(), p.begin(), p.end());
    std::vector<unsigned char> yuv;
    FrameCapture::toYuv420(frame, 3, 3, yuv);
    ASSERT_EQ(yuv.size(), 16u + 4 + 4);

    const unsigned char luma[4][4] = {{81, 81, 235, 16}, {81, 81, 16, 16}, {41, 235, 235, 16}, {16, 16, 16, 16}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(yuv[y * 4 + x], luma[y][x]) << "Y at " << x << ", " << y;
    const unsigned char* u = yuv.data() + 16;
    const unsigned char* v = u + 4;
    // Top left: four reds. Top right: white, black and two padding pixels; bottom right: white
    // and three padding pixels. Greys have no chroma.
    EXPECT_EQ(u[0], 90);
    EXPECT_EQ(v[0], 240);
    for (int i : {1, 3}) {
        EXPECT_EQ(u[i], 128) << "block " << i;
        EXPECT_EQ(v[i], 128) << "block " << i;
    }
    // Bottom left: blue and white over two padding pixels, mean (64, 64, 128) as R, G, B:
    // U = 128 + 28.1, V = 128 - 4.6.
    EXPECT_EQ(u[2], 156);
    EXPECT_EQ(v[2], 123);
}

// A frame wide enough to be converted many pixels at a time, with an odd width and height so
// that a stretch of pixels at the end of each row is converted one by one beside the padding:
// every pixel has a colour of its own, and every Y, U and V is BT.601's value for its pixel or
// the mean of its 2 x 2 block, rounded (within the fixed point's error), in its own place.
TEST(FrameCapture, VideoPictureOfAWideFrameHasEveryPixelsColourInItsPlace) {
    constexpr int WIDTH = 101, HEIGHT = 5;  // 3 x 32 + 5 pixels, 3 x 16 + 2 whole blocks a row
    FrameCapture::Frame frame;
    // Channel values that differ from pixel to pixel and from row to row, over the whole range.
    auto channel = [](int x, int y, int c) { return (x * (37 + 20 * c) + y * 101 + c * 53 + (x * x) % 7) % 256; };
    for (int y = HEIGHT - 1; y >= 0; --y)  // GL's order: bottom row first
        for (int x = 0; x < WIDTH; ++x)
            for (int c : {2, 1, 0, 3}) frame.pixels.push_back(static_cast<unsigned char>(channel(x, y, c)));
    // R, G and B of a pixel, black in the padding.
    auto rgb = [&](int x, int y, int c) { return x < WIDTH && y < HEIGHT ? channel(x, y, c) : 0; };
    std::vector<unsigned char> yuv;
    FrameCapture::toYuv420(frame, WIDTH, HEIGHT, yuv);
    constexpr int W = WIDTH + 1, H = HEIGHT + 1;
    ASSERT_EQ(yuv.size(), static_cast<size_t>(W * H + 2 * (W / 2) * (H / 2)));

    const double tolerance = 0.5 + 0.02;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double exact = 16 + (65.481 * rgb(x, y, 0) + 128.553 * rgb(x, y, 1) + 24.966 * rgb(x, y, 2)) / 255;
            EXPECT_NEAR(yuv[static_cast<size_t>(y * W + x)], exact, tolerance) << "Y at " << x << ", " << y;
        }
    const unsigned char* u = yuv.data() + W * H;
    const unsigned char* v = u + (W / 2) * (H / 2);
    for (int by = 0; by < H / 2; ++by)
        for (int bx = 0; bx < W / 2; ++bx) {
            double mean[3] = {};
            for (int c = 0; c < 3; ++c)
                for (int d = 0; d < 4; ++d) mean[c] += rgb(2 * bx + d % 2, 2 * by + d / 2, c) / 4.0;
            const double exactU = 128 + (-37.797 * mean[0] - 74.203 * mean[1] + 112.0 * mean[2]) / 255;
            const double exactV = 128 + (112.0 * mean[0] - 93.786 * mean[1] - 18.214 * mean[2]) / 255;
            const size_t at = static_cast<size_t>(by * (W / 2) + bx);
            EXPECT_NEAR(u[at], exactU, tolerance) << "U of block " << bx << ", " << by;
            EXPECT_NEAR(v[at], exactV, tolerance) << "V of block " << bx << ", " << by;
        }
}

class FrameCaptureWindow : public testing::Test {
protected:
    void SetUp() override { support::GLWindow::open(); }
    // Fills the window's back buffer with one grey level that names the frame.
    static void drawFrame(int n) {
        gl::FBO::screen().bind();
        glClearColor(static_cast<float>(n) / 255.0f, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(FrameCaptureWindow, EveryFrameLandsUnderItsNumber) {
    const support::TempDir dir;
    const fs::path& folder = dir.folder();
    const int size = support::GLWindow::DEFAULT_WIDTH;
    {
        FrameCapture capture(folder.string(), size, size, 60, false, 0);
        for (int n = 40; n < 70; ++n) {
            drawFrame(n);
            capture.writeFrame(n);
        }
        capture.finish();
    }
    for (int n = 40; n < 70; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%06d.png", n);
        const support::Picture p = support::readPicture(folder / name);
        ASSERT_EQ(p.width, size) << name;
        EXPECT_EQ(p.at(size / 2, size / 2)[0], n) << name;
    }
    EXPECT_FALSE(fs::exists(folder / "sound.wav"));
}

TEST_F(FrameCaptureWindow, FrameThatCannotBeWrittenIsAnError) {
    const support::TempDir dir;
    const fs::path folder = dir.folder() / "frames";
    const int size = support::GLWindow::DEFAULT_WIDTH;
    FrameCapture capture(folder.string(), size, size, 60, true, 0);
    // The frames go to a folder beside the target until the capture is complete.
    for (const auto& entry : fs::directory_iterator(dir.folder())) fs::remove_all(entry.path());
    try {
        for (int n = 0; n < 20; ++n) {
            drawFrame(n);
            capture.writeFrame(n);
        }
        capture.finish();
        FAIL() << "the lost frames went unnoticed";
    } catch (const demo::CaptureError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write frame " + (folder / "frame000000.png").string() + " : No such file or directory");
    }
}

}  // namespace
