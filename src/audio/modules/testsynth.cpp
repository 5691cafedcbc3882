// The unison saw pad.
#include "audio/modules/testsynth.h"

#include "audio/modules/testvoice.h"

namespace audio::modules {

// Wires constant unison and detune values into the dispatcher, which exists only once
// buildVoices() has run, so that call comes first; the unison of 64 is clamped there to 63.
TestSynth::TestSynth() : Synth("TestSynth", VOICES) {
    buildVoices();
    dispatcher().unison.connect(unisonValue_.out.data());
    dispatcher().detune.connect(detuneValue_.out.data());
    lfo_.gain.connect(lfoGain_.out.data());
    lfo_.freq.connect(lfoFreq_.out.data());
    lfo_.dc.connect(lfoDc_.out.data());
    applyDefaults();
}

std::unique_ptr<Voice> TestSynth::createVoice(int index) { return std::make_unique<TestVoice>(*this, index); }

}  // namespace audio::modules
