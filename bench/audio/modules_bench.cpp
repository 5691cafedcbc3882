// What the module library's sources and the biquad cost: one 64-frame block of each, run through
// processBlock as in a graph (the pull, the lock and the cost counter included). The block
// period is 1451 us; a module of 1 us takes 0.07 % of one core in real time.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/audiodata.h"
#include "audio/inputpin.h"
#include "audio/modulefactory.h"
#include "audio/outputpin.h"

namespace {

// OUT (audio): a slow sine, the same every block; a stand-in for a signal to filter or a
// frequency that moves per sample.
class Wobble final : public audio::AudioModule {
public:
    Wobble(float centre, float depth) : AudioModule("Wobble") {
        for (int i = 0; i < audio::BLOCK_SIZE; ++i) {
            samples_[i] = centre + depth * std::sin(0.1f * static_cast<float>(i));
        }
    }
    void process() override { static_cast<audio::AnalogData&>(*out.data()).samples = samples_; }
    audio::OutputPin out{*this, "OUT", audio::AudioDataType::AUDIO};

private:
    std::array<float, audio::BLOCK_SIZE> samples_{};
};

struct Bench {
    explicit Bench(const char* name) : module(audio::ModuleFactory::create(name)) {}
    Bench& constant(const char* pin, float value) {
        constants.push_back(std::make_unique<audio::FloatData>());
        constants.back()->value = value;
        module->input(pin).connect(constants.back().get());
        return *this;
    }
    Bench& wobble(const char* pin, float centre, float depth) {
        signals.push_back(std::make_unique<Wobble>(centre, depth));
        module->input(pin).connect(signals.back()->out.data());
        return *this;
    }
    void run(benchmark::State& state) {
        std::int32_t t = 0;
        const auto& out = *module->outputs[0]->data();
        for (auto _ : state) {
            module->processBlock(t++);
            benchmark::DoNotOptimize(&out);
        }
        state.SetItemsProcessed(state.iterations() * audio::BLOCK_SIZE);
    }
    std::unique_ptr<audio::AudioModule> module;
    std::vector<std::unique_ptr<audio::FloatData>> constants;
    std::vector<std::unique_ptr<Wobble>> signals;
};

void BM_SineBlock(benchmark::State& state) { Bench("Sine").constant("FREQ", 440.0f).run(state); }
BENCHMARK(BM_SineBlock);

void BM_SinePerSampleFreqBlock(benchmark::State& state) { Bench("Sine").wobble("FREQ", 440.0f, 20.0f).run(state); }
BENCHMARK(BM_SinePerSampleFreqBlock);

void BM_SawBlock(benchmark::State& state) { Bench("Saw").constant("FREQ", 110.0f).run(state); }
BENCHMARK(BM_SawBlock);

void BM_SquareBlock(benchmark::State& state) {
    Bench("Square").constant("FREQ", 110.0f).constant("PWM", 0.3f).run(state);
}
BENCHMARK(BM_SquareBlock);

void BM_ModeOscFourModesBlock(benchmark::State& state) {
    Bench("ModeOsc")
        .constant("FREQ", 220.0f)
        .constant("F0", 1.0f)
        .constant("F1", 2.76f)
        .constant("F2", 5.40f)
        .constant("F3", 8.93f)
        .run(state);
}
BENCHMARK(BM_ModeOscFourModesBlock);

void BM_LFOBlock(benchmark::State& state) { Bench("LFO").constant("FREQ", 0.5f).run(state); }
BENCHMARK(BM_LFOBlock);

void BM_WhiteNoiseBlock(benchmark::State& state) { Bench("WhiteNoise").wobble("GAIN", 0.5f, 0.0f).run(state); }
BENCHMARK(BM_WhiteNoiseBlock);

void BM_PinkNoiseBlock(benchmark::State& state) { Bench("PinkNoise").wobble("GAIN", 0.5f, 0.0f).run(state); }
BENCHMARK(BM_PinkNoiseBlock);

void BM_LP12Block(benchmark::State& state) {
    Bench("LP12").wobble("IN", 0.0f, 0.5f).constant("CUTOFF", 1200.0f).constant("Q", 0.707f).run(state);
}
BENCHMARK(BM_LP12Block);

}  // namespace
