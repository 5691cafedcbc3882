// The table of modules the factory can create by name. One QL_MODULE entry (and the class's
// #include) per class that has a constructor without arguments, with a sentence on what it does
// (docs/modules.md shows it); keep both lists alphabetical.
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

// Builds one table entry, in the field order name, summary, creator. The single token Class is
// used twice: #Class turns it into the name string and make_unique takes it as the type, so
// QL_MODULE(Adder, ...) yields "Adder" and make_unique<Adder>(), and the two cannot drift apart. A
// qualified class name would carry its qualifier into the string. The lambda captures nothing and
// runs only when called, so listing a class constructs no module; each call makes a new one and
// hands its ownership to the caller as a unique_ptr to the base. A class without an accessible
// constructor callable with no arguments fails to compile here.
#define QL_MODULE(Class, summary)                                                                     \
    ModuleFactory::Entry {                                                                            \
#Class, summary, []() -> std::unique_ptr < AudioModule> { return std::make_unique<Class>(); } \
    }

// clang-format off
const std::vector<ModuleFactory::Entry>& registeredModules() {
    // A function-local static is built on the first call, and the language makes that
    // initialization safe when several threads arrive together. It also lets code running during
    // another file's static initialization call this function and still get a full table. The
    // order ignores case: Bang stands before BP12, although a plain byte comparison puts 'P' (80)
    // before 'a' (97), so a binary search with the default string order would miss entries.
    // Nothing here rejects a class listed twice; both entries would stay. Commas inside a
    // summary's quotes are harmless, but one outside them would count as a third macro argument
    // and break the build.
    static const std::vector<ModuleFactory::Entry> entries = {
        QL_MODULE(Adder,
                  "Sums the control values on CH0 to CHn-1 (n = CHANNELS); inputs without data count as nothing."),
        QL_MODULE(AzertyKeyboard,
                  "A message source played from a French (AZERTY) computer keyboard: note on and off for one octave and a third."),
        QL_MODULE(Bang,
                  "A message source for one-shot triggers posted by hand; SimpleQueue under another label."),
        QL_MODULE(BP12,
                  "Second-order band-pass: gain Q at CUTOFF (Hz), skirts falling 6 dB per octave on both sides."),
        QL_MODULE(Clock,
                  "A metronome: one beat message per beat at TEMPO beats per minute, never losing a fraction of a beat."),
        QL_MODULE(CPULoad,
                  "A load generator for measuring the engine: each sample costs a loop of IN steps."),
        QL_MODULE(DAC,
                  "The sink of every graph: what is connected to IN is what plays (or what qlpatch writes)."),
        QL_MODULE(Distortion,
                  "Soft clipping, 10 tanh(u DRIVE / 10), at four times the sample rate: small signals pass with gain DRIVE, large ones saturate at 10."),
        QL_MODULE(Doubler,
                  "Mono to stereo: the same block on both sides."),
        QL_MODULE(Envelope,
                  "A linear ADSR envelope at control rate (one value a block): a full swing of ATT, DEC or REL T takes T x 64 ms, SUS is the level held; a start or a beat on CMD restarts it."),
        QL_MODULE(FloatMixer,
                  "Mixes control values: OUT is the sum of CHi times GAINi (a GAIN without data counts as 1)."),
        QL_MODULE(Hold,
                  "Samples an audio signal once a block: its first sample becomes a control value."),
        QL_MODULE(HP12,
                  "Second-order high-pass: -12 dB per octave below CUTOFF (Hz), gain Q at the cutoff; blocks DC."),
        QL_MODULE(HQEnvelope,
                  "A sample-accurate ADSR envelope for amplitudes: ATT, DEC and REL in ms, each segment a curve 1 - e^(-n / TAU) (TAU in samples) stretched to land on its target at the segment's end. A segment of T ms spans T x 44.1 / TAU time constants: at more than about 3 the curve has all but arrived long before the end, and T is barely heard."),
        QL_MODULE(KarplusStrong,
                  "A plucked string (or, with B at 0.5, a drum): a delay line of DELAY ms filled by a beat message and fed back through an average taken with probability 1/S."),
        QL_MODULE(LFO,
                  "A low-frequency sine, one value a block: DC + GAIN sin(phase) at FREQ Hz, for slow modulation."),
        QL_MODULE(LP12,
                  "Second-order low-pass: -12 dB per octave above CUTOFF (Hz), gain Q at the cutoff (flattest at 0.707)."),
        QL_MODULE(Merger,
                  "Two mono blocks to one stereo block: LEFT and RIGHT."),
        QL_MODULE(Mixer,
                  "Mixes mono channels: OUT is the sum of CHi times GAINi, each CH a constant or audio, each GAIN a constant, audio or nothing (1)."),
        QL_MODULE(ModeOsc,
                  "A sum of up to four sine partials at ratios Fk of FREQ (Hz) with amplitudes Gk, for bells, bars and other inharmonic tones."),
        QL_MODULE(MSDec,
                  "Mid/side decoder, the inverse of MSEnc: left = (M + S) / sqrt 2, right = (M - S) / sqrt 2."),
        QL_MODULE(MSEnc,
                  "Mid/side encoder: M = (L + R) / sqrt 2, S = (L - R) / sqrt 2."),
        QL_MODULE(Multiplier,
                  "Multiplies the control values on CH0 to CHn-1 (n = CHANNELS); with none connected OUT is 1."),
        QL_MODULE(Notch,
                  "Second-order notch: silence at CUTOFF (Hz), unity gain far from it; Q sets how narrow."),
        QL_MODULE(PinkNoise,
                  "Pink noise (-3 dB per octave) by the stochastic rows method, times GAIN."),
        QL_MODULE(PsychoPanner,
                  "Places a mono signal between the ears by time and level differences per band; PAN from -1 (left) to 1 (right)."),
        QL_MODULE(Saw,
                  "A sawtooth oscillator from -1 to 1 at FREQ Hz, times GAIN, softened by fourfold oversampling."),
        QL_MODULE(SimplePanner,
                  "Constant-power panning of a stereo signal: PAN -1 keeps the left side, 0 both at -3 dB, 1 the right."),
        QL_MODULE(SimpleQueue,
                  "A message source fed from outside the graph: messages posted by another thread come out on CMD in order."),
        QL_MODULE(Sine,
                  "A sine oscillator at FREQ Hz (constant or per sample), times GAIN."),
        QL_MODULE(Smoother,
                  "Turns a control value into a linear ramp at audio rate, so that a stepped gain or cutoff does not click."),
        QL_MODULE(SnareDrum,
                  "A snare drum as a small waveguide network; an impulse or a burst of noise on IN makes it ring."),
        QL_MODULE(Splitter,
                  "One stereo block to two mono blocks: LEFT and RIGHT."),
        QL_MODULE(Square,
                  "A pulse oscillator at FREQ Hz, times GAIN; PWM from -1 to 1 sets the share of the period spent high."),
        QL_MODULE(StereoMixer,
                  "Mixes into stereo: each CH a constant, mono or stereo, each GAIN a constant, audio, stereo (a gain per side) or nothing (1)."),
        QL_MODULE(StereoRotater,
                  "Rotates the stereo image by ANGLE radians in the left/right plane."),
        QL_MODULE(TestSynth,
                  "A chorused saw pad: 64 saw voices, each note sounded by 63 of them in unison, played by note messages on CMD."),
        QL_MODULE(TripleFollower,
                  "A stereo pass-through that measures the music's loudness as a level from 0 to 1 for the visuals."),
        QL_MODULE(UnitDelay,
                  "A fixed delay of DELAY milliseconds with cubic interpolation; changing DELAY clears the line."),
        QL_MODULE(Variable,
                  "A constant control value that another thread may change while the graph runs: the knob of a patch."),
        QL_MODULE(VariableDelay,
                  "A delay modulated by its DELAY input (ms) up to MAXDELAY, with cubic interpolation: chorus, flanging, vibrato."),
        QL_MODULE(WhiteNoise,
                  "White noise from a multiplicative congruential generator, times GAIN."),
        QL_MODULE(Xor,
                  "A bit-crushing combiner: the connected inputs as 32-bit integers, XORed."),
    };
    // Handing out a reference avoids copying the entries on each call, and every caller sees the
    // same table. The vector is const and never grows after its initialization, so references and
    // pointers to its entries stay valid and concurrent reads need no lock. Its life ends with
    // static destruction at program exit: a static object whose construction finished before the
    // first call here is destroyed after the table, so its destructor must not use the entries.
    return entries;
}
// clang-format on

#undef QL_MODULE

}  // namespace audio::modules
