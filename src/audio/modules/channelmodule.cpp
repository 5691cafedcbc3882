// Rebuilding the numbered inputs.
#include "audio/modules/channelmodule.h"

#include <cstdio>

#include "audio/errors.h"

namespace audio::modules {

ChannelModule::ChannelModule(std::string className, std::initializer_list<Kind> kinds)
    : AudioModule(std::move(className)), kinds_(kinds), kindsPerChannel_(static_cast<int>(kinds.size())) {}

const std::vector<ParameterInfo>& ChannelModule::parametersInfo() const {
    static const std::vector<ParameterInfo> infos = {{"CHANNELS", AudioParameterType::INTEGER, Parameter::integer(2),
                                                      "channels", "0 to 4096 (below 0 counts as 0)"}};
    return infos;
}

void ChannelModule::parameterChanged(int, const Parameter& value) {
    const int channels = value.intValue;
    // Must stay ahead of the clearing below: a throw here leaves the existing pins, their
    // connections and count_ untouched.
    if (channels > MAX_CHANNELS) {
        throw AudioError("CHANNELS of " + std::to_string(channels) + " in " + className() + " is above " +
                         std::to_string(MAX_CHANNELS));
    }
    const int n = channels > 0 ? channels : 0;
    // The old pins leave their sources' listener lists as they are destroyed.
    inputs.clear();
    pins_.clear();
    pins_.reserve(static_cast<std::size_t>(n) * kinds_.size());
    inputs.reserve(pins_.capacity());
    for (int i = 0; i < n; ++i) {
        // Kinds run inside channels because channelPin() finds a pin at channel * kindsPerChannel_
        // + kind: with the two kinds CH and GAIN, channel 1's GAIN is pins_[3]. Swapping the loops
        // would make it return the wrong pins.
        for (const Kind& kind : kinds_) {
            char name[32];
            // The index is at most 4095, so a name such as GAIN4095 needs 9 bytes with its
            // terminator; snprintf would cut a longer pattern at 31 characters.
            std::snprintf(name, sizeof name, kind.pattern, i);
            pins_.push_back(std::make_unique<InputPin>(*this, name, kind.accepted, kind.unit, kind.range));
        }
    }
    count_ = n;
}

Parameter ChannelModule::parameterValue(int) const { return Parameter::integer(count_); }

}  // namespace audio::modules
