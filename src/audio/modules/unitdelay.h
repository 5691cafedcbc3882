// A fixed delay of DELAY milliseconds (default 10), read out with cubic interpolation so that
// fractional sample delays are exact too. Changing DELAY clears the line.
#pragma once

#include <vector>

#include "audio/audiomodule.h"
#include "audio/delayline.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class UnitDelay final : public AudioModule {
public:
    UnitDelay();

    void process() override;
    // "ud" and the delay in milliseconds, e.g. "ud 10".
    std::string label() const override;

    // DELAY: FLOAT, milliseconds, default 10. Negative counts as 0; anything under one sample
    // delays by one sample. Raises AudioError beyond about six minutes (the line's limit).
    const std::vector<ParameterInfo>& parametersInfo() const override;
    void parameterChanged(int index, const Parameter& value) override;
    Parameter parameterValue(int index) const override;

    InputPin in{*this, "IN", bits(AudioDataType::AUDIO)};
    OutputPin out{*this, "OUT", AudioDataType::AUDIO};

    // The delay in samples and the ring that holds them.
    float delaySamples() const { return line_.delay; }
    std::size_t lineSize() const { return line_.samples.size(); }

private:
    DelayLine line_;
    float delayMs_ = 0.0f;
};

}  // namespace audio::modules
