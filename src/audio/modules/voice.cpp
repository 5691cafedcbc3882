// What a voice does inside its synth's step unless it mixes its block itself.
#include "audio/modules/voice.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"
#include "audio/outputpin.h"

namespace audio::modules {

void Voice::processAdding(float* mix) {
    process();
    addBlock(mix, samplesOf(outputs.front()->data()));
}

}  // namespace audio::modules
