// One 64th of the change per sample; the block ends exactly on the new value.
#include "audio/modules/smoother.h"

#include "audio/inputvalues.h"

namespace audio::modules {

void Smoother::process() {
    const float target = floatOr(in, 0.0f);
    const float step = (target - last_) * INV_BLOCK_SIZE_F;
    float* y = samplesOf(out.data());
    float v = last_;
    for (int n = 0; n < BLOCK_SIZE - 1; ++n) {
        v += step;
        y[n] = v;
    }
    // Rounding in the sum must not leave the ramp short of its goal.
    y[BLOCK_SIZE - 1] = target;
    // A NaN input must not stick: the next finite value ramps from 0.
    last_ = target == target ? target : 0.0f;
}

}  // namespace audio::modules
