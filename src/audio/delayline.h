// A power-of-two ring of samples for delays: the mask turns index wrap-around into one AND. The
// owning module writes and reads it in its process step; resizing allocates and is done under the
// module's lock when a delay parameter changes.
//
// The read-out interpolates between the two samples around the wanted delay with the four-point
// cubic Hermite (Catmull-Rom) curve. The stencil starts at the sample floor(D) back and moves
// toward the older one by frac(D), so a read delays by exactly D; rounding the index toward zero
// instead, with the fraction measured from there, would delay by D + 2 frac(D) (or D - 2 frac(D)
// where the write index is below D).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/constants.h"
#include "audio/utils.h"

namespace audio {

// A duration in milliseconds as a number of samples at 44100 Hz, formed in double so that whole
// milliseconds come out exact (10 ms is 441 samples; single precision gives 441.00003).
inline double msToSamples(double ms) { return ms * SAMPLE_RATE_D / 1000.0; }

// The smallest power of two not below delaySamples + 4 (room for four-point interpolation);
// 1 when delaySamples + 4 <= 1. Raises AudioError beyond MAX_SIZE.
std::int32_t delayLineSize(float delaySamples);

struct DelayLine {
    // 2^24 samples, about six minutes at 44100 Hz: far beyond any musical delay, and a bound on
    // what a mistyped parameter can allocate.
    static constexpr std::int32_t MAX_SIZE = 1 << 24;

    // delay = delaySamples; a zeroed ring of delayLineSize(delaySamples) entries; the write
    // position is kept (masked into the new ring).
    void resize(float delaySamples);

    // Advances the write position and stores x there.
    void write(float x) {
        writeIndex = (writeIndex + 1) & mask;
        samples[static_cast<std::size_t>(writeIndex)] = x;
    }

    // The signal delaySamples samples before the last write, interpolated; 1 reads the sample
    // written one step earlier. Needs 1 <= delaySamples <= size - 3 (resize leaves that room).
    float read(float delaySamples) const {
        const float whole = std::floor(delaySamples);
        const float t = delaySamples - whole;
        const std::int32_t i = writeIndex - static_cast<std::int32_t>(whole);
        const float* y = samples.data();
        return hermite(y[(i + 1) & mask], y[i & mask], y[(i - 1) & mask], y[(i - 2) & mask], t);
    }

    std::vector<float> samples;
    std::int32_t writeIndex = 0;
    std::int32_t mask = 0;
    float delay = 0.0f;  // in samples, as the owner last set it
};

}  // namespace audio
