// The frame rate a window of 1280 x 720 shows, section by section of the application's own
// schedule (overlapping effects and fades included): a second of each from one of its busy
// moments, each frame updated, drawn, finished and shown, without the read-back of a capture.
#include <benchmark/benchmark.h>

#include <memory>

#include "benchwindow.h"
#include "demo/demo.h"
#include "demo/ql01.h"
#include "support/glwindow.h"

namespace {

struct Live {
    Live() {
        demo = support::openBenchDemo();
        for (auto& e : demo::QL01::schedule()) demo->add(std::move(e));
        demo->load();
        demo->start(0);
    }
    std::unique_ptr<demo::Demo> demo;
    double time = 0;
};

Live& live() {
    static Live l;
    return l;
}

// Brought forward without drawing to `beat`, then shown frame by frame at 60 per second of
// demo time. The sections are visited in the order of the schedule; a rerun goes on from where
// the last one stopped.
void BM_Live(benchmark::State& state, double beat) {
    Live& l = live();
    const double from = beat * 60 / static_cast<double>(demo::TEMPO_BPM);
    for (; l.time < from; l.time += 1 / 60.0) {
        l.demo->renderAudioUntil(l.time, nullptr);
        l.demo->update(l.time, 1 / 60.0);
    }
    for (auto _ : state) {
        l.demo->renderAudioUntil(l.time, nullptr);
        l.demo->update(l.time, 1 / 60.0);
        l.demo->render(l.time);
        glFinish();
        support::GLWindow::swap();
        l.time += 1 / 60.0;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

#define LIVE_SECTION(name, beat)           \
    BENCHMARK_CAPTURE(BM_Live, name, beat) \
        ->Iterations(60)                   \
        ->Unit(benchmark::kMillisecond)    \
        ->UseRealTime()                    \
        ->MeasureProcessCPUTime()

// Ripples and the first message; the street over the ripples; the orange glow; the framed page
// with figures on both levels; the tube with the swarm writing a logo; the balls; the logo over
// them.
LIVE_SECTION(opening, 8.0);
LIVE_SECTION(street, 56.0);
LIVE_SECTION(orange, 76.0);
LIVE_SECTION(levels, 108.0);
LIVE_SECTION(tunnel, 153.0);
LIVE_SECTION(balls, 205.0);
LIVE_SECTION(logo, 222.0);

}  // namespace
