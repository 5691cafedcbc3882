// Fixed delay through the shared delay line.
#include "audio/modules/unitdelay.h"

#include <cstdio>

#include "audio/inputvalues.h"

namespace audio::modules {

// Delays mono audio by a fixed time: parameterChanged() turns milliseconds into the line's length,
// and process() runs each sample through the line at that one delay.
UnitDelay::UnitDelay() : AudioModule("UnitDelay") { applyDefaults(); }

std::string UnitDelay::label() const {
    char text[32];
    std::snprintf(text, sizeof text, "ud %3.3g", static_cast<double>(delayMs_));
    return text;
}

const std::vector<ParameterInfo>& UnitDelay::parametersInfo() const {
    static const std::vector<ParameterInfo> infos = {
        {"DELAY", AudioParameterType::FLOAT, Parameter::real(10.0f), "ms", "1 sample to about 380000 (six minutes)"}};
    return infos;
}

void UnitDelay::parameterChanged(int, const Parameter& value) {
    const float ms = value.floatValue;
    double samples = msToSamples(ms < 0.0f ? 0.0 : ms);
    // At 44100 Hz, 0.01 ms is 0.441 samples and becomes 1.
    if (samples < 1.0) samples = 1.0;
    line_.resize(static_cast<float>(samples));  // raises before changing anything
    // Stored only once resize() has succeeded, so a rejected length leaves the reported value as
    // it was.
    delayMs_ = ms;
}

Parameter UnitDelay::parameterValue(int) const { return Parameter::real(delayMs_); }

void UnitDelay::process() {
    const float* x = audioData(in)->samples.data();
    float* y = samplesOf(out.data());
    const float d = line_.delay;
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        // The write comes first, so the line already holds x[n] when y[n] is read.
        line_.write(x[n]);
        y[n] = line_.read(d);
    }
}

}  // namespace audio::modules
