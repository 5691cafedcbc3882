// The yuv420p pictures of a video capture: BT.601's studio-range values in the video's row order,
// one pixel at a time and many at once alike.
#include "demo/yuv420.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The planes of a 3 x 3 frame (odd sides: padded to 4 x 4 with black), against BT.601's
// studio-range values worked out by hand: white 235, black 16, pure red Y 81, U 90, V 240.
TEST(Yuv420, VideoPictureHasTheFramesColoursTopRowFirst) {
    using Bgra = std::array<unsigned char, 4>;
    const Bgra white{255, 255, 255, 7}, black{0, 0, 0, 7}, red{0, 0, 255, 7}, blue{255, 0, 0, 7};
    // Top row first, as the video shows it.
    const Bgra rows[3][3] = {{red, red, white}, {red, red, black}, {blue, white, white}};
    std::vector<unsigned char> pixels;
    for (int y = 2; y >= 0; --y)  // GL's order: bottom row first
        for (const Bgra& p : rows[y]) pixels.insert(pixels.end(), p.begin(), p.end());
    std::vector<unsigned char> yuv;
    demo::toYuv420(pixels.data(), 3, 3, yuv);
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
TEST(Yuv420, VideoPictureOfAWideFrameHasEveryPixelsColourInItsPlace) {
    constexpr int WIDTH = 101, HEIGHT = 5;  // 3 x 32 + 5 pixels, 3 x 16 + 2 whole blocks a row
    std::vector<unsigned char> pixels;
    // Channel values that differ from pixel to pixel and from row to row, over the whole range.
    auto channel = [](int x, int y, int c) { return (x * (37 + 20 * c) + y * 101 + c * 53 + (x * x) % 7) % 256; };
    for (int y = HEIGHT - 1; y >= 0; --y)  // GL's order: bottom row first
        for (int x = 0; x < WIDTH; ++x)
            for (int c : {2, 1, 0, 3}) pixels.push_back(static_cast<unsigned char>(channel(x, y, c)));
    // R, G and B of a pixel, black in the padding.
    auto rgb = [&](int x, int y, int c) { return x < WIDTH && y < HEIGHT ? channel(x, y, c) : 0; };
    std::vector<unsigned char> yuv;
    demo::toYuv420(pixels.data(), WIDTH, HEIGHT, yuv);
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

}  // namespace
