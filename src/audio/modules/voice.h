// The base of one voice of a polyphonic Synth: a module that the synth creates, feeds with voice
// start and stop messages from its dispatcher on its CMD input, and mixes from its first output.
#pragma once

#include <string>

#include "audio/audiomodule.h"

namespace audio::modules {

class Synth;

class Voice : public AudioModule {
public:
    Synth& synth() const { return synth_; }
    int index() const { return index_; }

    // The synth's step for a voice whose first output is mono audio: runs process() and adds
    // that output's block to mix (64 samples), as a mixer at gain 1 would. A voice may do both
    // in one pass over its block; the sums must be the same.
    virtual void processAdding(float* mix);

protected:
    Voice(std::string className, Synth& synth, int index)
        : AudioModule(std::move(className)), synth_(synth), index_(index) {}

private:
    Synth& synth_;
    const int index_;
};

}  // namespace audio::modules
