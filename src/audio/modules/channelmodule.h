// The common base of the modules with a variable number of inputs (Adder, Multiplier and the
// mixers): the CHANNELS parameter, default 2, sets how many channels there are, each channel a
// group of numbered pins ("CH%d", or the pair "CH%d", "GAIN%d"). Setting it discards every input
// with its connections and creates the new ones in channel order; that runs in parameterChanged,
// so under the module's lock, and the audio thread never sees the pin array half-way.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/types.h"

namespace audio::modules {

class ChannelModule : public AudioModule {
public:
    // Beyond this, CHANNELS raises AudioError instead of building pins without end.
    static constexpr int MAX_CHANNELS = 4096;

    // CHANNELS: INTEGER, default 2. 0 or negative leaves no inputs and reads back 0; above
    // MAX_CHANNELS raises AudioError and leaves the pins as they were.
    const std::vector<ParameterInfo>& parametersInfo() const override;
    void parameterChanged(int index, const Parameter& value) override;
    Parameter parameterValue(int index) const override;

    int channelCount() const { return count_; }
    // Pin `kind` (0 for CH, 1 for GAIN) of `channel`.
    InputPin& channelPin(int channel, int kind) const {
        return *pins_[static_cast<std::size_t>(channel * kindsPerChannel_ + kind)];
    }

protected:
    struct Kind {
        const char* pattern;  // printf pattern with one %d, the channel index
        AudioDataTypeSet accepted;
        const char* unit = "";  // as a pin's
        const char* range = "";
    };
    // The subclass calls applyDefaults() to build its first two channels.
    ChannelModule(std::string className, std::initializer_list<Kind> kinds);

private:
    std::vector<Kind> kinds_;
    std::vector<std::unique_ptr<InputPin>> pins_;
    int count_ = 0;
    int kindsPerChannel_ = 1;
};

}  // namespace audio::modules
