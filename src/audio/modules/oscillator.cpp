// The gain stage shared by the oscillators.
#include "audio/modules/oscillator.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"

namespace audio::modules {

void Oscillator::applyGain() {
    float* y = samplesOf(out.data());
    if (const AnalogData* a = audioData(gain)) {
        multiplyBlockInPlace(y, a->samples.data());
    } else {
        scaleBlock(y, y, floatOr(gain, 1.0f));
    }
}

}  // namespace audio::modules
