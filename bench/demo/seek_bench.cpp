// What a seek of the real-time transport costs at 1280 x 720: the timeline's effects made again
// from their files, then brought forward from the start with the music on the capture's step
// to the time asked for, and that moment drawn. A seek back to the end of the demo is the
// longest one; a seek to the start costs the making alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "benchwindow.h"
#include "demo/demo.h"
#include "demo/ql01.h"
#include "demo/transport.h"
#include "support/glwindow.h"

namespace {

struct Seeking {
    Seeking() {
        demo = support::openBenchDemo();
        for (auto& e : demo::QL01::schedule()) demo->add(std::move(e));
        demo->load();
        transport = std::make_unique<demo::Transport>(*demo, &demo::QL01::schedule, demo::Transport::Span{}, nullptr);
    }
    std::unique_ptr<demo::Demo> demo;
    std::unique_ptr<demo::Transport> transport;
    double clock = 0;
};

Seeking& seeking() {
    static Seeking s;
    return s;
}

// state.range(0): the demo time to seek to, in tenths of a second.
void BM_Seek(benchmark::State& state) {
    Seeking& s = seeking();
    const double target = static_cast<double>(state.range(0)) / 10;
    for (auto _ : state) {
        s.transport->seekTo(target);
        // Made again even when the state is already that of the moment.
        s.transport->rebuild();
        s.clock += 0.02;
        s.transport->update(s.clock, 0.02);
        s.transport->render();
        glFinish();
    }
    state.counters["demo_time"] = s.transport->demoTime();
}
BENCHMARK(BM_Seek)
    ->Arg(0)
    ->Arg(440)
    ->Arg(1243)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
