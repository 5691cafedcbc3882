// Wiring of a synth's inner graph (dispatcher -> voices -> mixer, gains of 1 from Variables) and
// its step, which runs that graph in the order a pull from the mixer would.
#include "audio/modules/synth.h"

#include <algorithm>
#include <string>

#include "audio/analogbuffer.h"
#include "audio/audiodata.h"

namespace audio::modules {

void Synth::buildVoices() {
    for (int i = 0; i < numVoices_; ++i) voices_.push_back(createVoice(i));
    std::vector<Voice*> voices;
    for (auto& v : voices_) voices.push_back(v.get());
    dispatcher_ = std::make_unique<VoiceDispatcher>(numVoices_, voices);
    mixer_ = std::make_unique<StereoMixer>();
    mixer_->setParameter("CHANNELS", Parameter::integer(numVoices_));
    for (int i = 0; i < numVoices_; ++i) {
        const std::string n = std::to_string(i);
        gains_.push_back(std::make_unique<Variable>(1.0f));
        mixer_->input("GAIN" + n).connect(gains_.back()->out.data());
        Voice& v = *voices_[static_cast<std::size_t>(i)];
        mixer_->input("CH" + n).connect(v.outputs.front()->data());
        v.input("CMD").connect(dispatcher_->voiceOutput(i).data());
    }
    dispatcher_->cmd.forwardTo(cmd);
    // A voice whose only input is the CMD wired above reads nothing but the dispatcher's output,
    // which the step brings up to date first: it needs no pull of its own.
    for (const auto& v : voices_) readsOnlyDispatcher_.push_back(v->inputs.size() == 1);
    voicesMixThemselves_ = std::all_of(voices_.begin(), voices_.end(), [](const auto& v) {
        return v->outputs.front()->outputType == AudioDataType::AUDIO;
    });
}

void Synth::process() {
    // The pull marked OUT with this block before the step.
    const std::int32_t t = out.data()->time;
    dispatcher_->processWithin(t);
    auto& y = static_cast<StereoAnalogData&>(*out.data());
    if (voicesMixThemselves_) {
        // What the mixer computes from mono channels at gain 1 (its gains are ours, never
        // changed): the left sum of the voices in their order from 0, copied to the right.
        auto& mix = static_cast<StereoAnalogData&>(*mixer_->out.data());
        float* sum = mix.left.data();
        fillBlock(sum, 0.0f);
        for (std::size_t i = 0; i < voices_.size(); ++i) {
            Voice& v = *voices_[i];
            if (!readsOnlyDispatcher_[i]) {
                v.processWithin(t);
                addBlock(sum, static_cast<const AnalogData&>(*v.outputs.front()->data()).samples.data());
                continue;
            }
            for (OutputPin* o : v.outputs) o->source()->time = t;
            v.processAdding(sum);
        }
        mixer_->out.data()->time = t;
        copyBlock(mix.right.data(), sum);
        copyBlock(y.left.data(), sum);
        copyBlock(y.right.data(), sum);
        return;
    }
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = *voices_[i];
        if (!readsOnlyDispatcher_[i]) {
            v.processWithin(t);
            continue;
        }
        for (OutputPin* o : v.outputs) o->source()->time = t;
        v.process();
    }
    // A gain that was changed publishes its value; then everything the mixer reads is up to date
    // and, since every input of a mixer may stay unconnected, it needs no pull of its own.
    for (const auto& g : gains_) {
        if (!g->idle()) g->processWithin(t);
    }
    mixer_->out.data()->time = t;
    mixer_->process();
    const auto& mix = static_cast<const StereoAnalogData&>(*mixer_->out.data());
    copyBlock(y.left.data(), mix.left.data());
    copyBlock(y.right.data(), mix.right.data());
}

}  // namespace audio::modules
