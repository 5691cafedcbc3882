// Copies each mono input to its side.
#include "audio/modules/merger.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"

namespace audio::modules {

void Merger::process() {
    StereoAnalogData& y = stereoOf(out.data());
    copyBlock(y.left.data(), audioData(left)->samples.data());
    copyBlock(y.right.data(), audioData(right)->samples.data());
}

}  // namespace audio::modules
