// The window and the demo driver every demo benchmark draws with: 1280 x 720, the picture at
// 16:9, offline sound, run from the folder the build tree's executables sit in.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "demo/demo.h"
#include "demo/ql01.h"
#include "support/glwindow.h"

namespace support {

constexpr int BENCH_WIDTH = 1280;
constexpr int BENCH_HEIGHT = 720;

// Opens the window and makes a driver with no effects yet.
inline std::unique_ptr<demo::Demo> openBenchDemo() {
    // The data folder is beside the build tree's executables: two levels up from this one.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && chdir(self.parent_path().parent_path().c_str()) != 0) std::perror("chdir");
    GLWindow::open(BENCH_WIDTH, BENCH_HEIGHT);
    return std::make_unique<demo::Demo>(demo::QL01::pictureRectangle(BENCH_WIDTH, BENCH_HEIGHT, 16.0f / 9.0f),
                                        demo::QL01::musicFile, 2.2f, demo::Demo::AudioOutput::Offline);
}

}  // namespace support
