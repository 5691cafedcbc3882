// Mixes control values: OUT = Σ CHi · GAINi over the channels whose CH carries a float; a GAIN
// without data counts as 1.
#pragma once

#include "audio/modules/channelmodule.h"
#include "audio/outputpin.h"

namespace audio::modules {

class FloatMixer final : public ChannelModule {
public:
    FloatMixer();

    void process() override;
    std::string label() const override { return "fmix"; }

    OutputPin out{*this, "OUT", AudioDataType::FLOAT, "", "the sum of CHi x GAINi"};
};

}  // namespace audio::modules
