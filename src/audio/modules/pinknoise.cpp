// Stochastic-rows pink noise. The five amplitudes add up to 65536, so the sum of rows (each a
// signed 16-bit value times its amplitude) always fits 32 bits and its upper half is the sample.
#include "audio/modules/pinknoise.h"

#include "audio/inputvalues.h"

namespace audio::modules {

namespace {
constexpr std::int32_t THRESHOLDS[5] = {22347, 27917, 29523, 29942, 30007};
constexpr std::int32_t AMPLITUDES[5] = {14055, 12759, 10733, 12273, 15716};
}  // namespace

PinkNoise::PinkNoise() : AudioModule("PinkNoise") { applyDefaults(); }

void PinkNoise::process() {
    const float* g = audioData(gain)->samples.data();
    float* y = samplesOf(out.data());
    std::uint32_t s = word_;
    std::int32_t sum = sum_;
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        s = s * 1664525u + 1013904223u;
        const auto r1 = static_cast<std::int32_t>(s & 0x7FFFu);
        s = s * 1664525u + 1013904223u;
        const auto r2 = static_cast<std::int16_t>(s & 0xFFFFu);
        for (int k = 0; k < 5; ++k) {
            if (THRESHOLDS[k] > r1) {
                sum -= rows_[static_cast<std::size_t>(k)];
                rows_[static_cast<std::size_t>(k)] = r2 * AMPLITUDES[k];
                sum += rows_[static_cast<std::size_t>(k)];
                break;
            }
        }
        const auto upper = static_cast<std::int16_t>(static_cast<std::uint32_t>(sum) >> 16);
        y[n] = static_cast<float>(upper) / 32767.0f * g[n];
    }
    word_ = s;
    sum_ = sum;
}

}  // namespace audio::modules
