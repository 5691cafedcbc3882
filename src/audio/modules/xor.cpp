// Integer XOR of the inputs' 32-bit codes. The code of x is x · 2^31 rounded to the nearest
// integer (halves to even) after clamping to the int32 range, so any input gives a defined code.
#include "audio/modules/xor.h"

#include <cmath>
#include <cstdint>

#include "audio/inputvalues.h"

namespace audio::modules {

namespace {

inline std::int32_t code(float x) {
    const double v = static_cast<double>(x) * 2147483648.0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    if (!(v == v)) return 0;
    return static_cast<std::int32_t>(std::nearbyint(v));
}

}  // namespace

void Xor::process() {
    float* y = samplesOf(out.data());
    const AnalogData* a = audioData(ch0);
    const AnalogData* b = audioData(ch1);
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        std::int32_t acc = 0;
        if (a != nullptr) acc ^= code(a->samples[static_cast<std::size_t>(n)]);
        if (b != nullptr) acc ^= code(b->samples[static_cast<std::size_t>(n)]);
        y[n] = static_cast<float>(acc) * 4.656612875245797e-10f;
    }
}

}  // namespace audio::modules
