// Whole blocks, the usual case, run a loop of fixed length, which the default build vectorises.
#include "audio/devicesamples.h"

#include "audio/constants.h"
#include "audio/vectorclones.h"

namespace audio {

QL_VECTOR_CLONES
void toDeviceSamples(const float* left, const float* right, std::size_t count, std::int16_t* interleaved) {
    if (count == BLOCK_SIZE) {
        for (std::size_t i = 0; i < BLOCK_SIZE; ++i) {
            interleaved[2 * i] = toDeviceSample(left[i]);
            interleaved[2 * i + 1] = toDeviceSample(right[i]);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        interleaved[2 * i] = toDeviceSample(left[i]);
        interleaved[2 * i + 1] = toDeviceSample(right[i]);
    }
}

}  // namespace audio
