// Stereo mix: per channel, a left and a right gain block times the channel's sides, summed.
#include "audio/modules/stereomixer.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"

namespace audio::modules {

StereoMixer::StereoMixer() : ChannelModule("StereoMixer", {{"CH%d", AudioDataType::FLOAT | AudioDataType::AUDIO | AudioDataType::STEREO | AudioDataType::VOID}, {"GAIN%d", AudioDataType::FLOAT | AudioDataType::AUDIO | AudioDataType::STEREO | AudioDataType::VOID}}) { applyDefaults(); }

void StereoMixer::process() {
    StereoAnalogData& y = stereoOf(out.data());
    fillBlock(y.left.data(), 0.0f);
    fillBlock(y.right.data(), 0.0f);
    float ones[BLOCK_SIZE];
    float level[BLOCK_SIZE];
    fillBlock(ones, 1.0f);
    for (int i = 0; i < channelCount(); ++i) {
        const InputPin& ch = channelPin(i, 0);
        const InputPin& g = channelPin(i, 1);
        // The left and right gain blocks.
        const float* gl = ones;
        const float* gr = ones;
        float gainValue[BLOCK_SIZE];
        if (const StereoAnalogData* s = stereoData(g)) {
            gl = s->left.data();
            gr = s->right.data();
        } else if (const AnalogData* a = audioData(g)) {
            gl = gr = a->samples.data();
        } else if (const FloatData* f = floatData(g)) {
            fillBlock(gainValue, f->value);
            gl = gr = gainValue;
        }
        if (const StereoAnalogData* s = stereoData(ch)) {
            addProductBlock(y.left.data(), s->left.data(), gl);
            addProductBlock(y.right.data(), s->right.data(), gr);
        } else if (const AnalogData* a = audioData(ch)) {
            addProductBlock(y.left.data(), a->samples.data(), gl);
            addProductBlock(y.right.data(), a->samples.data(), gr);
        } else if (const FloatData* f = floatData(ch)) {
            fillBlock(level, f->value);
            addProductBlock(y.left.data(), level, gl);
            addProductBlock(y.right.data(), level, gr);
        }
    }
}

}  // namespace audio::modules
