// Mixes mono channels: OUT = Σ CHi · GAINi, each CH a float (a constant level) or audio, each
// GAIN a float, audio (a per-sample envelope) or nothing (1).
#pragma once

#include "audio/modules/channelmodule.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Mixer final : public ChannelModule {
public:
    Mixer();

    void process() override;
    std::string label() const override { return "mix"; }

    OutputPin out{*this, "OUT", AudioDataType::AUDIO};
};

}  // namespace audio::modules
