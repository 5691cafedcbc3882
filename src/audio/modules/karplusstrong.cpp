// Karplus-Strong string and drum over the interpolating delay line.
#include "audio/modules/karplusstrong.h"

#include <algorithm>
#include <cstdio>

#include "audio/audiodata.h"
#include "audio/inputvalues.h"

namespace audio::modules {

// Runs a recirculating delay line: a beat fills it with ones, then each sample is read back,
// perhaps averaged with the previous read, perhaps negated, and both output and written in again.
// The line, previous_ and the random state carry over between blocks; parameterChanged swaps in a
// new line when MAXDELAY is set.
KarplusStrong::KarplusStrong() : AudioModule("KarplusStrong") { applyDefaults(); }

const std::vector<ParameterInfo>& KarplusStrong::parametersInfo() const {
    static const std::vector<ParameterInfo> infos = {{"MAXDELAY", AudioParameterType::FLOAT, Parameter::real(500.0f),
                                                      "ms", "1 sample to about 380000 (six minutes)"}};
    return infos;
}

void KarplusStrong::parameterChanged(int, const Parameter& value) {
    double samples = msToSamples(value.floatValue);
    // Written as a negated test so that NaN also falls to the minimum.
    if (!(samples >= 1.0000001)) samples = 1.0000001;
    DelayLine fresh;
    fresh.resize(static_cast<float>(samples));  // raises before anything changes
    line_ = std::move(fresh);
    maxDelay_ = samples;
    // Kept as given, so parameterValue returns the requested milliseconds even when the length was
    // raised to the minimum.
    maxDelayMs_ = value.floatValue;
}

Parameter KarplusStrong::parameterValue(int) const { return Parameter::real(maxDelayMs_); }

std::string KarplusStrong::label() const {
    char text[32];
    std::snprintf(text, sizeof text, "ks %3.3g", static_cast<double>(maxDelayMs_));
    return text;
}

float KarplusStrong::random() {
    state_ = state_ * 1664525u + 1013904223u;
    // The top 24 bits: exactly representable, so the value stays below 1.
    return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
}

void KarplusStrong::process() {
    bool beat = false;
    static_cast<const MessageData&>(*msg.source()).forEach([&](const Message& m) {
        if (m.type == Message::BEAT) beat = true;
    });
    // Several beats in one block refill the line just once, before its first sample is read.
    if (beat) std::fill(line_.samples.begin(), line_.samples.end(), 1.0f);

    float delays[BLOCK_SIZE];
    const float maxDelay = static_cast<float>(maxDelay_);
    if (const AnalogData* a = audioData(delay)) {
        for (int i = 0; i < BLOCK_SIZE; ++i)
            delays[i] = static_cast<float>(msToSamples(a->samples[static_cast<std::size_t>(i)]));
    } else {
        std::fill(delays, delays + BLOCK_SIZE, static_cast<float>(msToSamples(floatOr(delay, 0.0f))));
    }
    // NaN fails both tests and becomes 1, the shortest delay.
    for (float& d : delays) d = d > maxDelay ? maxDelay : (d >= 1.0f ? d : 1.0f);

    float keep = floatOr(b, 1.0f);
    keep = keep == keep ? std::clamp(keep, 0.0f, 1.0f) : 1.0f;
    float stretch = floatOr(s, 1.0f);
    if (!(stretch >= 0.01f)) stretch = 0.01f;
    // A stretch of 4 averages about a quarter of the samples; at 1 or below every sample is
    // averaged, since random() stays below 1.
    const float averageChance = 1.0f / stretch;

    float* dst = static_cast<AnalogData&>(*out.data()).samples.data();
    float previous = previous_;
    for (int i = 0; i < BLOCK_SIZE; ++i) {
        const float y = line_.read(delays[i]);
        const float x = random() > averageChance ? y : (y + previous) * 0.5f;
        // keep is the chance of retaining the sign: 1 never flips it, 0.5 flips about half the
        // samples.
        const float sample = random() > keep ? -x : x;
        line_.write(sample);
        dst[i] = sample;
        // Stores the raw read, not the averaged or negated sample, so the average spans two
        // neighbouring reads.
        previous = y;
    }
    previous_ = previous;
}

}  // namespace audio::modules
