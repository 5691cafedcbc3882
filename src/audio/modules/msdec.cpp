// The same rotation as the encoder, which is its own inverse.
#include "audio/modules/msdec.h"

#include "audio/inputvalues.h"

namespace audio::modules {

void MSDec::process() {
    constexpr float H = 0.70710677f;
    const float* mid = audioData(m)->samples.data();
    const float* side = audioData(s)->samples.data();
    StereoAnalogData& y = stereoOf(out.data());
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        y.left[n] = (mid[n] + side[n]) * H;
        y.right[n] = (mid[n] - side[n]) * H;
    }
}

}  // namespace audio::modules
