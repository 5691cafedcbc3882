// Mono mix: the gain block of each channel times its signal, summed.
#include "audio/modules/mixer.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"

namespace audio::modules {

Mixer::Mixer()
    : ChannelModule("Mixer", {{"CH%d", AudioDataType::FLOAT | AudioDataType::AUDIO | AudioDataType::VOID},
                              {"GAIN%d", AudioDataType::FLOAT | AudioDataType::AUDIO | AudioDataType::VOID}}) {
    applyDefaults();
}

void Mixer::process() {
    float* y = samplesOf(out.data());
    fillBlock(y, 0.0f);
    float gain[BLOCK_SIZE];
    for (int i = 0; i < channelCount(); ++i) {
        const InputPin& ch = channelPin(i, 0);
        const AnalogData* audio = audioData(ch);
        const FloatData* level = audio == nullptr ? floatData(ch) : nullptr;
        if (audio == nullptr && level == nullptr) continue;
        readControlBlock(channelPin(i, 1), gain, 1.0f);
        if (audio != nullptr) {
            addProductBlock(y, audio->samples.data(), gain);
        } else {
            addScaledBlock(y, gain, level->value);
        }
    }
}

}  // namespace audio::modules
