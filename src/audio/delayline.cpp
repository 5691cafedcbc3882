// Sizing of the delay rings.
#include "audio/delayline.h"

#include <cstdio>

#include "audio/errors.h"

namespace audio {

std::int32_t delayLineSize(float delaySamples) {
    const double needed = static_cast<double>(delaySamples) + 4.0;
    if (needed > DelayLine::MAX_SIZE || delaySamples != delaySamples) {
        char text[96];
        std::snprintf(text, sizeof text, "Delay of %g samples is out of range", static_cast<double>(delaySamples));
        throw AudioError(text);
    }
    std::int32_t n = 1;
    while (n < needed) n *= 2;
    return n;
}

void DelayLine::resize(float delaySamples) {
    const std::int32_t size = delayLineSize(delaySamples);
    delay = delaySamples;
    samples.assign(static_cast<std::size_t>(size), 0.0f);
    mask = size - 1;
    // Keeps the position but never lets it point outside a ring that shrank.
    writeIndex &= mask;
}

}  // namespace audio
