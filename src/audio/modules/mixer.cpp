// Mono mix: the gain block of each channel times its signal, summed.
#include "audio/modules/mixer.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"
#include "audio/vectorclones.h"

namespace audio::modules {

Mixer::Mixer()
    : ChannelModule(
          "Mixer",
          {{"CH%d", AudioDataType::FLOAT | AudioDataType::AUDIO | AudioDataType::VOID, "", "any; no data counts 0"},
           {"GAIN%d", AudioDataType::FLOAT | AudioDataType::AUDIO | AudioDataType::VOID, "", "any; 1 unconnected"}}) {
    applyDefaults();
}

namespace {

// The whole mix is one function, built in vector versions (a virtual function cannot be).
QL_VECTOR_CLONES
void mixMono(Mixer& m) {
    float* y = samplesOf(m.out.data());
    fillBlock(y, 0.0f);
    float gain[BLOCK_SIZE];
    for (int i = 0; i < m.channelCount(); ++i) {
        const InputPin& ch = m.channelPin(i, 0);
        const AnalogData* audio = audioData(ch);
        const FloatData* level = audio == nullptr ? floatData(ch) : nullptr;
        if (audio == nullptr && level == nullptr) continue;
        readControlBlock(m.channelPin(i, 1), gain, 1.0f);
        if (audio != nullptr) {
            addProductBlock(y, audio->samples.data(), gain);
        } else {
            addScaledBlock(y, gain, level->value);
        }
    }
}

}  // namespace

void Mixer::process() { mixMono(*this); }

}  // namespace audio::modules
