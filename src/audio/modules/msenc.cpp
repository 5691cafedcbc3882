// Sum and difference scaled by √½, an orthogonal rotation: the energy is kept.
#include "audio/modules/msenc.h"

#include "audio/inputvalues.h"

namespace audio::modules {

void MSEnc::process() {
    constexpr float H = 0.70710677f;
    const StereoAnalogData& x = *stereoData(in);
    float* mid = samplesOf(m.data());
    float* side = samplesOf(s.data());
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        mid[n] = (x.left[n] + x.right[n]) * H;
        side[n] = (x.left[n] - x.right[n]) * H;
    }
}

}  // namespace audio::modules
