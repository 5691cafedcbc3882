// The gain stage shared by the oscillators.
#include "audio/modules/oscillator.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"

namespace audio::modules {

void Oscillator::readGain() { readControlBlock(gain, gainBlock_.data(), 1.0f); }

void Oscillator::applyGain() {
    readGain();
    multiplyBlockInPlace(samplesOf(out.data()), gainBlock_.data());
}

}  // namespace audio::modules
