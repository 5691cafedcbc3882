// An exponential approach from one value to another that lands exactly on the target: the
// envelopes' attack and release segments. progress follows 1 - e^(-n*rate); `scale` stretches it
// so that it crosses 1, and the slope stops at `to`, after a chosen number of time constants.
#pragma once

#include <limits>

namespace audio {

struct ExpSlope {
    static constexpr float NOT_SET = std::numeric_limits<float>::quiet_NaN();

    float progress = NOT_SET;
    float from = NOT_SET;
    float to = NOT_SET;
    float scale = NOT_SET;
    float rate = NOT_SET;  // 1/time constant, in 1/samples (or 1/steps of whoever calls next)

    // One step along the slope.
    float next() {
        progress += (1.0f - progress) * rate;
        const float u = progress * scale;
        if (u >= 1.0f) return to;
        if (from >= to) return to + (from - to) * (1.0f - u);
        return from + (to - from) * u;
    }
};

}  // namespace audio
