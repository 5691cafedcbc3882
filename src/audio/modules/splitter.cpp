// Copies each side to its own output.
#include "audio/modules/splitter.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"

namespace audio::modules {

void Splitter::process() {
    const StereoAnalogData& x = *stereoData(in);
    copyBlock(samplesOf(left.data()), x.left.data());
    copyBlock(samplesOf(right.data()), x.right.data());
}

}  // namespace audio::modules
