// The sum of the connected channels.
#include "audio/modules/adder.h"

#include "audio/inputvalues.h"

namespace audio::modules {

Adder::Adder()
    : ChannelModule("Adder", {{"CH%d", AudioDataType::FLOAT | AudioDataType::VOID, "", "any; no data counts 0"}}) {
    applyDefaults();
}

void Adder::process() {
    float sum = 0.0f;
    // Pin index 0 is the single "CH%d" pin declared per channel; 1.5, no data and -0.5 run the sum
    // 1.5, 1.5, 1.0.
    for (int i = 0; i < channelCount(); ++i) sum += floatOr(channelPin(i, 0), 0.0f);
    floatOf(out.data()).value = sum;
}

}  // namespace audio::modules
