// A delay modulated by its DELAY input (milliseconds, per block or per sample) up to MAXDELAY,
// read out with cubic interpolation: for chorus, flanging and vibrato. Changing MAXDELAY clears
// the line.
#pragma once

#include <vector>

#include "audio/audiomodule.h"
#include "audio/delayline.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class VariableDelay final : public AudioModule {
public:
    VariableDelay();

    void process() override;
    // "vd" and the maximum in milliseconds, e.g. "vd 500".
    std::string label() const override;

    // MAXDELAY: FLOAT, milliseconds, default 500; at least one sample. Raises AudioError beyond
    // about six minutes (the line's limit).
    const std::vector<ParameterInfo>& parametersInfo() const override;
    void parameterChanged(int index, const Parameter& value) override;
    Parameter parameterValue(int index) const override;

    InputPin in{*this, "IN", bits(AudioDataType::AUDIO)};
    // Milliseconds; above MAXDELAY delays by MAXDELAY, under one sample (or NaN) by one sample.
    InputPin delay{*this, "DELAY", AudioDataType::FLOAT | AudioDataType::AUDIO, "ms",
                   "1 sample to MAXDELAY (clamped; NaN reads 1 sample)"};
    OutputPin out{*this, "OUT", AudioDataType::AUDIO};

    float maxDelaySamples() const { return line_.delay; }

private:
    DelayLine line_;
    float maxDelayMs_ = 0.0f;
};

}  // namespace audio::modules
