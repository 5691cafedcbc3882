// Multiplies control values: OUT is the product of the floats on CH0 … CHn-1. Inputs without
// data count as nothing, so with none OUT is 1.
#pragma once

#include "audio/modules/channelmodule.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Multiplier final : public ChannelModule {
public:
    Multiplier();

    void process() override;
    std::string label() const override { return "x"; }

    OutputPin out{*this, "OUT", AudioDataType::FLOAT, "", "the product of the CHs (1 with none)"};
};

}  // namespace audio::modules
