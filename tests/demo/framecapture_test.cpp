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
