// Mixes into stereo: each CH is a float, mono audio (sent to both sides) or stereo; each GAIN a
// float, audio (the same envelope on both sides), stereo (its own gain per side, which places a
// mono channel) or nothing (1).
#pragma once

#include "audio/modules/channelmodule.h"
#include "audio/outputpin.h"

namespace audio::modules {

class StereoMixer final : public ChannelModule {
public:
    StereoMixer();

    void process() override;
    std::string label() const override { return "smix"; }

    OutputPin out{*this, "OUT", AudioDataType::STEREO};
};

}  // namespace audio::modules
