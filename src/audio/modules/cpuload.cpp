// The XOR loop is the work: it is recomputed for every sample.
#include "audio/modules/cpuload.h"

#include <cstdint>

#include "audio/audiodata.h"
#include "util/math.h"

namespace audio::modules {

CPULoad::CPULoad() : AudioModule("CPULoad") { applyDefaults(); }

void CPULoad::process() {
    const float steps = static_cast<const FloatData&>(*in.source()).value;
    const std::int32_t n = steps >= 1.0f ? (steps < MAX_STEPS ? util::roundToInt(steps) : MAX_STEPS) : 0;
    float* dst = static_cast<AnalogData&>(*out.data()).samples.data();
    for (int i = 0; i < BLOCK_SIZE; ++i) {
        std::int32_t acc = 0;
        for (std::int32_t k = 0; k < n; ++k) acc ^= k;
        dst[i] = static_cast<float>(acc / 2147483647.0);
    }
}

}  // namespace audio::modules
