// A power-of-two ring of samples for delays: the mask turns index wrap-around into one AND. The
// owning module writes and reads it in its process step; resizing allocates and is done under the
// module's lock when a delay parameter changes.
#pragma once

#include <cstdint>
#include <vector>

namespace audio {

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

    std::vector<float> samples;
    std::int32_t writeIndex = 0;
    std::int32_t mask = 0;
    float delay = 0.0f;  // in samples, as the owner last set it
};

}  // namespace audio
