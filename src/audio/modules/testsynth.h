// The worked example of a Synth: 64 TestVoice saws, every note sounded by 63 of them in unison,
// each 2^0.0005 (0.6 cent) above the one before, for a wide, chorused saw pad. An LFO is built
// for a slow sweep of the detune but left unconnected.
#pragma once

#include <memory>

#include "audio/modules/lfo.h"
#include "audio/modules/synth.h"
#include "audio/modules/variable.h"

namespace audio::modules {

class TestSynth final : public Synth {
public:
    static constexpr int VOICES = 64;

    TestSynth();

protected:
    std::unique_ptr<Voice> createVoice(int index) override;

private:
    Variable unisonValue_{64.0f};
    Variable detuneValue_{0.0005f};
    Variable lfoGain_{0.0001f};
    Variable lfoFreq_{0.2f};
    Variable lfoDc_{0.0005f};
    LFO lfo_;
};

}  // namespace audio::modules
