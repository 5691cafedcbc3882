// Turns a control value that changes once per block into a linear ramp at audio rate, so that a
// stepped gain or cutoff does not click: each block runs from the previous value to the new one.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Smoother final : public AudioModule {
public:
    Smoother() : AudioModule("Smoother") { applyDefaults(); }

    void process() override;
    std::string label() const override { return "s"; }

    // Any value; required (unconnected, the output is 0 and the ramp starts again from there).
    InputPin in{*this, "IN", bits(AudioDataType::FLOAT), "", "any; required"};
    OutputPin out{*this, "OUT", AudioDataType::AUDIO, "", "a straight line from the last block's IN to this one's"};

private:
    float last_ = 0.0f;
};

}  // namespace audio::modules
