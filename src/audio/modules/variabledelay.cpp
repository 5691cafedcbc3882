// Modulated delay through the shared delay line.
#include "audio/modules/variabledelay.h"

#include <cstdio>

#include "audio/inputvalues.h"

namespace audio::modules {

namespace {

// The delay in samples for `ms`, limited to [1, most].
inline float limitedDelay(float ms, float most) {
    const auto samples = static_cast<float>(msToSamples(ms));
    if (samples > most) return most;
    // NaN fails both comparisons and so ends up as 1; testing samples < 1 instead would let it
    // through to the read.
    return samples >= 1.0f ? samples : 1.0f;
}

}  // namespace

VariableDelay::VariableDelay() : AudioModule("VariableDelay") { applyDefaults(); }

std::string VariableDelay::label() const {
    char text[32];
    std::snprintf(text, sizeof text, "vd %3.3g", static_cast<double>(maxDelayMs_));
    return text;
}

const std::vector<ParameterInfo>& VariableDelay::parametersInfo() const {
    static const std::vector<ParameterInfo> infos = {{"MAXDELAY", AudioParameterType::FLOAT, Parameter::real(500.0f),
                                                      "ms", "1 sample to about 380000 (six minutes)"}};
    return infos;
}

void VariableDelay::parameterChanged(int, const Parameter& value) {
    const float ms = value.floatValue;
    float samples = static_cast<float>(msToSamples(ms));
    // The float just above 1: the read-out needs at least one sample of delay.
    if (samples < 1.0000001f) samples = 1.0000001f;
    line_.resize(samples);  // raises before changing anything
    // Set after resize(), so that if it raises, parameterValue() and label() still report the
    // maximum in force.
    maxDelayMs_ = ms;
}

Parameter VariableDelay::parameterValue(int) const { return Parameter::real(maxDelayMs_); }

void VariableDelay::process() {
    const float* x = audioData(in)->samples.data();
    float* y = samplesOf(out.data());
    // The limit in samples, as set by MAXDELAY: at 10 ms and 44100 Hz it is 441, and an input of
    // 20 ms, 882 samples, is cut to 441.
    const float most = line_.delay;
    // A FLOAT source holds one value for the block, so the conversion and limits are applied once,
    // outside the loop; otherwise the source is read as 64 delays, one per sample.
    if (const FloatData* constant = floatData(delay)) {
        const float d = limitedDelay(constant->value, most);
        for (int n = 0; n < BLOCK_SIZE; ++n) {
            line_.write(x[n]);
            y[n] = line_.read(d);
        }
    } else {
        const float* ms = audioData(delay)->samples.data();
        for (int n = 0; n < BLOCK_SIZE; ++n) {
            line_.write(x[n]);
            // Each sample is limited on its own, because a modulator may leave the range for only
            // part of a block.
            y[n] = line_.read(limitedDelay(ms[n], most));
        }
    }
}

}  // namespace audio::modules
