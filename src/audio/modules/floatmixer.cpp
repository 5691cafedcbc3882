// The weighted sum of the connected channels.
#include "audio/modules/floatmixer.h"

#include "audio/inputvalues.h"

namespace audio::modules {

FloatMixer::FloatMixer()
    : ChannelModule("FloatMixer", {{"CH%d", AudioDataType::FLOAT | AudioDataType::VOID, "", "any; no data counts 0"},
                                   {"GAIN%d", AudioDataType::FLOAT | AudioDataType::VOID, "", "any; 1 unconnected"}}) {
    applyDefaults();
}

void FloatMixer::process() {
    float sum = 0.0f;
    for (int i = 0; i < channelCount(); ++i) {
        // A channel whose CH has no float is skipped without reading its GAIN. With CH0 = 0.5,
        // GAIN0 = 2, CH1 = 3 and GAIN1 unconnected, the sum is 1 + 3 = 4; with no channels it
        // stays 0.
        if (const FloatData* ch = floatData(channelPin(i, 0))) sum += ch->value * floatOr(channelPin(i, 1), 1.0f);
    }
    floatOf(out.data()).value = sum;
}

}  // namespace audio::modules
