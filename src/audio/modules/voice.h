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

protected:
    Voice(std::string className, Synth& synth, int index)
        : AudioModule(std::move(className)), synth_(synth), index_(index) {}

private:
    Synth& synth_;
    const int index_;
};

}  // namespace audio::modules
