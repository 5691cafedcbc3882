// The common base of the periodic sources (Sine, Saw, Square, ModeOsc): an audio output, a
// frequency input and a gain input that scales every output sample. Each concrete oscillator
// computes its raw waveform into OUT and ends its block with applyGain().
#pragma once

#include <array>
#include <cmath>
#include <string>

#include "audio/audiomodule.h"
#include "audio/constants.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Oscillator : public AudioModule {
public:
    // Factor on every output sample: a float for the block, or one per sample; 1 unconnected.
    InputPin gain{*this, "GAIN", AudioDataType::FLOAT | AudioDataType::AUDIO | AudioDataType::VOID, "",
                  "any; 1 unconnected"};
    // Frequency in Hz, per block (float) or per sample (audio). Negative values run backwards.
    InputPin freq{*this, "FREQ", AudioDataType::FLOAT | AudioDataType::AUDIO, "Hz", "any; negative runs backwards"};
    OutputPin out;

protected:
    // outRange: what OUT spans, as a pin's range.
    Oscillator(std::string className, const char* outRange)
        : AudioModule(std::move(className)), out{*this, "OUT", AudioDataType::AUDIO, "", outRange} {}

    // OUT *= GAIN sample by sample: by GAIN's samples, or by its float (1 without data) in each.
    void applyGain();
};

// Brings a phase back into (-period, period] after it has moved on by at most a few periods. The
// usual case is one subtraction, as the waveform expects; a phase driven far out (extreme or
// negative frequencies) is folded back with fmod, and one that became infinite or NaN restarts
// at 0, so a wild input never leaves an oscillator stuck on NaN.
inline double wrapPhase(double p, double period) {
    if (p > period) p -= period;
    if (p >= -period && p <= period) return p;
    p = std::fmod(p, period);
    return p == p ? p : 0.0;
}

}  // namespace audio::modules
