// Sums control values: OUT is the sum of the floats on CH0 … CHn-1. Inputs without data count
// as nothing, so with none OUT is 0.
#pragma once

#include "audio/modules/channelmodule.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Adder final : public ChannelModule {
public:
    Adder();

    void process() override;
    std::string label() const override { return "+"; }

    OutputPin out{*this, "OUT", AudioDataType::FLOAT, "", "the sum of the CHs"};
};

}  // namespace audio::modules
