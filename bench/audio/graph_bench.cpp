// What the audio graph costs: one block of the demo's chain (player -> follower -> DAC), and a
// whole second of the demo's audio including the 16-bit conversion the device gets, to be read
// as a share of one core in real time.
#include <benchmark/benchmark.h>

#include "audio/musicgraph.h"
#include "audio/offlinerenderer.h"
#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "musicfixture.h"

namespace {

// The demo's graph over the benchmark music, rendered offline.
struct DemoGraph {
    explicit DemoGraph(const audio::OGGBuffer& buffer) : music(buffer) { music.playThrough(renderer.dac()); }
    // Back to the start before the music runs out, so every block decodes real music.
    void rewindNearEnd() {
        audio::modules::OGGPlayer& player = music.player;
        if (player.positionFrames() + 2 * 44100 > player.lengthFrames()) player.skip(-1e9);
    }
    audio::MusicGraph music;
    audio::OfflineRenderer renderer;
};

void BM_PlayerFollowerDacBlock(benchmark::State& state) {
    DemoGraph graph(support::music().buffer());
    audio::modules::DAC& dac = graph.renderer.dac();
    std::int64_t blocks = 0;
    for (auto _ : state) {
        dac.tick();
        benchmark::DoNotOptimize(dac.leftBlock()[0]);
        if ((++blocks & 1023) == 0) graph.rewindNearEnd();
    }
    state.SetItemsProcessed(state.iterations() * audio::BLOCK_SIZE);
}
BENCHMARK(BM_PlayerFollowerDacBlock);

// One iteration is one second of audio: its time in seconds × 100 is the share of one core.
void BM_DemoGraphSecondOfAudio(benchmark::State& state) {
    DemoGraph graph(support::music().buffer());
    std::vector<std::int16_t> device(2 * 44100);
    for (auto _ : state) {
        graph.renderer.render(device.data(), 44100);
        benchmark::DoNotOptimize(device.data());
        graph.rewindNearEnd();
    }
    state.SetItemsProcessed(state.iterations() * 44100);
}
BENCHMARK(BM_DemoGraphSecondOfAudio)->Unit(benchmark::kMicrosecond);

}  // namespace
