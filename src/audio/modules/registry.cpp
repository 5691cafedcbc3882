// The table of modules the factory can create by name. One QL_MODULE line (and the class's
// #include) per class that has a constructor without arguments; keep both lists alphabetical.
#include <vector>

#include "audio/modulefactory.h"
#include "audio/modules/adder.h"
#include "audio/modules/azertykeyboard.h"
#include "audio/modules/bang.h"
#include "audio/modules/bp12.h"
#include "audio/modules/clock.h"
#include "audio/modules/cpuload.h"
#include "audio/modules/dac.h"
#include "audio/modules/distortion.h"
#include "audio/modules/doubler.h"
#include "audio/modules/envelope.h"
#include "audio/modules/floatmixer.h"
#include "audio/modules/hold.h"
#include "audio/modules/hp12.h"
#include "audio/modules/hqenvelope.h"
#include "audio/modules/karplusstrong.h"
#include "audio/modules/lfo.h"
#include "audio/modules/lp12.h"
#include "audio/modules/merger.h"
#include "audio/modules/mixer.h"
#include "audio/modules/modeosc.h"
#include "audio/modules/msdec.h"
#include "audio/modules/msenc.h"
#include "audio/modules/multiplier.h"
#include "audio/modules/notch.h"
#include "audio/modules/pinknoise.h"
#include "audio/modules/psychopanner.h"
#include "audio/modules/saw.h"
#include "audio/modules/simplepanner.h"
#include "audio/modules/simplequeue.h"
#include "audio/modules/sine.h"
#include "audio/modules/smoother.h"
#include "audio/modules/snaredrum.h"
#include "audio/modules/splitter.h"
#include "audio/modules/square.h"
#include "audio/modules/stereomixer.h"
#include "audio/modules/stereorotater.h"
#include "audio/modules/testsynth.h"
#include "audio/modules/triplefollower.h"
#include "audio/modules/unitdelay.h"
#include "audio/modules/variable.h"
#include "audio/modules/variabledelay.h"
#include "audio/modules/whitenoise.h"
#include "audio/modules/xor.h"

namespace audio::modules {

#define QL_MODULE(Class)                                                                     \
    ModuleFactory::Entry {                                                                   \
#Class, []() -> std::unique_ptr < AudioModule> { return std::make_unique<Class>(); } \
    }

const std::vector<ModuleFactory::Entry>& registeredModules() {
    static const std::vector<ModuleFactory::Entry> entries = {
        QL_MODULE(Adder),         QL_MODULE(AzertyKeyboard), QL_MODULE(Bang),          QL_MODULE(BP12),
        QL_MODULE(Clock),         QL_MODULE(CPULoad),        QL_MODULE(DAC),           QL_MODULE(Distortion),
        QL_MODULE(Doubler),       QL_MODULE(Envelope),       QL_MODULE(FloatMixer),    QL_MODULE(Hold),
        QL_MODULE(HP12),          QL_MODULE(HQEnvelope),     QL_MODULE(KarplusStrong), QL_MODULE(LFO),
        QL_MODULE(LP12),          QL_MODULE(Merger),         QL_MODULE(Mixer),         QL_MODULE(ModeOsc),
        QL_MODULE(MSDec),         QL_MODULE(MSEnc),          QL_MODULE(Multiplier),    QL_MODULE(Notch),
        QL_MODULE(PinkNoise),     QL_MODULE(PsychoPanner),   QL_MODULE(Saw),           QL_MODULE(SimplePanner),
        QL_MODULE(SimpleQueue),   QL_MODULE(Sine),           QL_MODULE(Smoother),      QL_MODULE(SnareDrum),
        QL_MODULE(Splitter),      QL_MODULE(Square),         QL_MODULE(StereoMixer),   QL_MODULE(StereoRotater),
        QL_MODULE(TestSynth),     QL_MODULE(TripleFollower), QL_MODULE(UnitDelay),     QL_MODULE(Variable),
        QL_MODULE(VariableDelay), QL_MODULE(WhiteNoise),     QL_MODULE(Xor),
    };
    return entries;
}

#undef QL_MODULE

}  // namespace audio::modules
