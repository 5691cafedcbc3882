// The product of the connected channels.
#include "audio/modules/multiplier.h"

#include "audio/inputvalues.h"

namespace audio::modules {

Multiplier::Multiplier()
    : ChannelModule("Multiplier", {{"CH%d", AudioDataType::FLOAT | AudioDataType::VOID, "", "any; no data counts 1"}}) {
    applyDefaults();
}

void Multiplier::process() {
    // The product must start at 1, as a start of 0 would hold OUT at 0: channels 2, no data and
    // 0.25 give 1 · 2 · 1 · 0.25 = 0.5.
    float product = 1.0f;
    for (int i = 0; i < channelCount(); ++i) product *= floatOr(channelPin(i, 0), 1.0f);
    floatOf(out.data()).value = product;
}

}  // namespace audio::modules
