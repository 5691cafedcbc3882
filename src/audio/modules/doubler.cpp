// Both sides copy the input.
#include "audio/modules/doubler.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"

namespace audio::modules {

void Doubler::process() {
    const float* x = audioData(in)->samples.data();
    StereoAnalogData& y = stereoOf(out.data());
    copyBlock(y.left.data(), x);
    copyBlock(y.right.data(), x);
}

}  // namespace audio::modules
