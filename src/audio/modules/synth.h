// A polyphonic instrument assembled from n voices: note messages on CMD go to an inner
// VoiceDispatcher, each voice plays what it is given, and an inner StereoMixer (every gain 1)
// sums them to OUT. The inner graph is built once. The synth runs it inside its own step: one
// lock and one counter reading for the synth, its dispatcher, its voices and its mixer together
// (AudioModule::processWithin), not one measured step each. So a voice's own cycles stay 0, and
// the synth's cycles are the cost of the whole instrument; the voices are never pulled as
// separate steps, and only the synth's output is scanned for NaNs and denormals. Voices with a
// mono output add their blocks to the mix themselves, in the mixer's order and with its sums.
#pragma once

#include <memory>
#include <vector>

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"
#include "audio/modules/stereomixer.h"
#include "audio/modules/variable.h"
#include "audio/modules/voice.h"
#include "audio/modules/voicedispatcher.h"

namespace audio::modules {

class Synth : public AudioModule {
public:
    // Runs the dispatcher, the voices and the mixer for this block and copies the mix to OUT.
    void process() override;

    int voiceCount() const { return static_cast<int>(voices_.size()); }
    Voice& voice(int i) const { return *voices_[static_cast<std::size_t>(i)]; }
    VoiceDispatcher& dispatcher() const { return *dispatcher_; }
    StereoMixer& mixer() const { return *mixer_; }

    // Note on / note off messages (see VoiceDispatcher).
    InputPin cmd{*this, "CMD", bits(AudioDataType::MESSAGE), "",
                 "noteon NOTE VELOCITY, noteoff NOTE; notes and velocities 0 to 127"};
    // The mix of every voice: a copy of the inner mixer's output.
    OutputPin out{*this, "OUT", AudioDataType::STEREO};

protected:
    Synth(std::string className, int numVoices)
        : AudioModule(std::move(className)), numVoices_(std::max(numVoices, 0)) {}

    // The module of voice `index`; its CMD input is fed by the dispatcher and its first output mixed.
    virtual std::unique_ptr<Voice> createVoice(int index) = 0;

    // Builds the inner graph. The subclass calls it in its constructor, where createVoice reaches
    // the subclass (a base constructor cannot).
    void buildVoices();

private:
    const int numVoices_;
    // Declared after the pins, so destroyed before them.
    std::vector<std::unique_ptr<Voice>> voices_;
    std::unique_ptr<VoiceDispatcher> dispatcher_;
    std::unique_ptr<StereoMixer> mixer_;
    std::vector<std::unique_ptr<Variable>> gains_;
    // Per voice: its only input is CMD, so the step runs it without a pull.
    std::vector<bool> readsOnlyDispatcher_;
    // Every voice's first output is mono audio: the voices add their blocks to the mix themselves
    // (Voice::processAdding) instead of the mixer reading them back.
    bool voicesMixThemselves_ = false;
};

}  // namespace audio::modules
