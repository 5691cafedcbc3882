// Stereo mix: per channel, a left and a right gain block times the channel's sides, summed.
#include "audio/modules/stereomixer.h"

#include "audio/analogbuffer.h"
#include "audio/inputvalues.h"
#include "audio/vectorclones.h"

namespace audio::modules {

StereoMixer::StereoMixer()
    : ChannelModule(
          "StereoMixer",
          {{"CH%d", AudioDataType::FLOAT | AudioDataType::AUDIO | AudioDataType::STEREO | AudioDataType::VOID, "",
            "any; a float or mono audio in the middle; no data counts 0"},
           {"GAIN%d", AudioDataType::FLOAT | AudioDataType::AUDIO | AudioDataType::STEREO | AudioDataType::VOID, "",
            "any; stereo is a gain per side; 1 unconnected"}}) {
    applyDefaults();
}

namespace {

// The whole mix is one function, built in vector versions (a virtual function cannot be).
QL_VECTOR_CLONES
void mixStereo(StereoMixer& m) {
    StereoAnalogData& y = stereoOf(m.out.data());
    fillBlock(y.left.data(), 0.0f);
    float ones[BLOCK_SIZE];
    float level[BLOCK_SIZE];
    fillBlock(ones, 1.0f);
    // While every channel so far was mono audio at a constant gain, both sides hold the same sums
    // (the same products added in the same order): only the left one is computed, and copied to
    // the right before a channel first makes them differ, or at the end.
    bool sidesEqual = true;
    const auto splitSides = [&] {
        if (sidesEqual) copyBlock(y.right.data(), y.left.data());
        sidesEqual = false;
    };
    for (int i = 0; i < m.channelCount(); ++i) {
        // Each pin's source is looked up once: with many channels the lookups were a large part
        // of the mix.
        const AudioData* ch = m.channelPin(i, 0).source();
        const AudioData* g = m.channelPin(i, 1).source();
        if (ch == nullptr) continue;
        const AudioDataType gainType = g != nullptr ? g->type : AudioDataType::VOID;
        // A constant gain scales the channel directly; otherwise the left and right gain blocks.
        if (gainType == AudioDataType::FLOAT || gainType == AudioDataType::VOID) {
            const float gain = gainType == AudioDataType::FLOAT ? static_cast<const FloatData*>(g)->value : 1.0f;
            if (ch->type == AudioDataType::STEREO) {
                splitSides();
                const auto* s = static_cast<const StereoAnalogData*>(ch);
                addScaledBlock(y.left.data(), s->left.data(), gain);
                addScaledBlock(y.right.data(), s->right.data(), gain);
                continue;
            }
            if (ch->type == AudioDataType::AUDIO) {
                // A gain of 1 (a synth's voices) adds the samples as they are: x · 1 is x.
                const auto* a = static_cast<const AnalogData*>(ch);
                if (gain == 1.0f) {
                    addBlock(y.left.data(), a->samples.data());
                    if (!sidesEqual) addBlock(y.right.data(), a->samples.data());
                } else {
                    addScaledBlock(y.left.data(), a->samples.data(), gain);
                    if (!sidesEqual) addScaledBlock(y.right.data(), a->samples.data(), gain);
                }
                continue;
            }
        }
        splitSides();
        const float* gl = ones;
        const float* gr = ones;
        float gainValue[BLOCK_SIZE];
        if (gainType == AudioDataType::STEREO) {
            gl = static_cast<const StereoAnalogData*>(g)->left.data();
            gr = static_cast<const StereoAnalogData*>(g)->right.data();
        } else if (gainType == AudioDataType::AUDIO) {
            gl = gr = static_cast<const AnalogData*>(g)->samples.data();
        } else if (gainType == AudioDataType::FLOAT) {
            fillBlock(gainValue, static_cast<const FloatData*>(g)->value);
            gl = gr = gainValue;
        }
        if (ch->type == AudioDataType::STEREO) {
            const auto* s = static_cast<const StereoAnalogData*>(ch);
            addProductBlock(y.left.data(), s->left.data(), gl);
            addProductBlock(y.right.data(), s->right.data(), gr);
        } else if (ch->type == AudioDataType::AUDIO) {
            const auto* a = static_cast<const AnalogData*>(ch);
            addProductBlock(y.left.data(), a->samples.data(), gl);
            addProductBlock(y.right.data(), a->samples.data(), gr);
        } else if (ch->type == AudioDataType::FLOAT) {
            fillBlock(level, static_cast<const FloatData*>(ch)->value);
            addProductBlock(y.left.data(), level, gl);
            addProductBlock(y.right.data(), level, gr);
        }
    }
    if (sidesEqual) copyBlock(y.right.data(), y.left.data());
}

}  // namespace

void StereoMixer::process() { mixStereo(*this); }

}  // namespace audio::modules
