// Cost of a captured frame at 1280 x 720 under the GL the machine has (Mesa's software renderer
// here): each effect of the timeline with the post-processing chain, next to the chain alone
// (tone mapping, two bloom passes, final pass) in the same run. A frame is what capture does:
// update, render, read the window back, swap. The summary prints effect / chain ratios.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "demo/demo.h"
#include "demo/fade.h"
#include "demo/ql01.h"
#include "demo/scene10.h"
#include "support/glwindow.h"

namespace {

using util::geometry::vec2d;
using util::geometry::vec4f;

constexpr int width = 1280;
constexpr int height = 720;

// One demo for every benchmark: the effects sit on separate stretches of demo time, and a
// stretch with nothing active measures the chain alone.
struct Bench {
    Bench() {
        // The data folder is beside the build tree's executables: two levels up from this one.
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error && chdir(self.parent_path().parent_path().c_str()) != 0)
            std::perror("chdir");
        support::GLWindow::open(width, height);
        demo = std::make_unique<demo::Demo>(demo::QL01::pictureRectangle(width, height, 16.0f / 9.0f),
                                            demo::QL01::musicFile, 2.2f, demo::Demo::AudioOutput::Offline);
        demo->add(std::make_unique<demo::Scene10>(vec2d(0, 432 / 11.0), 0));
        demo->add(std::make_unique<demo::Fade>(vec2d(100, 110), 2,
                                               std::vector<vec4f>{{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}));
        demo->load();
        demo->start(0);
    }
    std::unique_ptr<demo::Demo> demo;
    std::vector<unsigned char> pixels = std::vector<unsigned char>(static_cast<size_t>(width) * height * 3);
    double time = 0;
};

Bench& bench() {
    static Bench b;
    return b;
}

// Advances (without drawing) to `from`, then captures frames at 60 per second from there.
void captureFrames(benchmark::State& state, double from) {
    Bench& b = bench();
    if (b.time > from)
        b.time = from;  // the stretches are visited in increasing order; a rerun starts anew
    for (; b.time < from; b.time += 1 / 60.0) {
        b.demo->renderAudioUntil(b.time, nullptr);
        b.demo->update(b.time, 1 / 60.0);
    }
    for (auto _ : state) {
        b.demo->renderAudioUntil(b.time, nullptr);
        b.demo->update(b.time, 1 / 60.0);
        b.demo->render(b.time);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, b.pixels.data());
        support::GLWindow::swap();
        b.time += 1 / 60.0;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// From beat 8 of the opening scene on: messages, mirrored ripple pairs.
void BM_Scene10(benchmark::State& state) { captureFrames(state, 8 * 60 / 110.0); }
void BM_Fade(benchmark::State& state) { captureFrames(state, 100.5); }
void BM_PostProcessingOnly(benchmark::State& state) { captureFrames(state, 200); }

BENCHMARK(BM_Scene10)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Fade)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_PostProcessingOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
