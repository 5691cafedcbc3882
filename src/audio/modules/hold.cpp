// Block-rate sample and hold.
#include "audio/modules/hold.h"

#include "audio/audiodata.h"

namespace audio::modules {

// Reduces each audio block to one float by taking its first sample, with no averaging.
Hold::Hold() : AudioModule("Hold") { applyDefaults(); }

void Hold::process() {
    static_cast<FloatData&>(*out.data()).value = static_cast<const AnalogData&>(*in.source()).samples[0];
}

}  // namespace audio::modules
