// Reading an input inside a process step: what kind of data it carries this block, if any. An
// input that is unconnected, or whose source produced nothing, yields no data (none of these
// answers). Inline, allocation-free and cheap enough to call once per block.
#pragma once

#include "audio/audiodata.h"
#include "audio/inputpin.h"

namespace audio {

inline const FloatData* floatData(const InputPin& pin) {
    const AudioData* d = pin.source();
    return d != nullptr && d->type == AudioDataType::FLOAT ? static_cast<const FloatData*>(d) : nullptr;
}

inline const AnalogData* audioData(const InputPin& pin) {
    const AudioData* d = pin.source();
    return d != nullptr && d->type == AudioDataType::AUDIO ? static_cast<const AnalogData*>(d) : nullptr;
}

inline const StereoAnalogData* stereoData(const InputPin& pin) {
    const AudioData* d = pin.source();
    return d != nullptr && d->type == AudioDataType::STEREO ? static_cast<const StereoAnalogData*>(d) : nullptr;
}

// The float the input carries, or `fallback` when it carries none.
inline float floatOr(const InputPin& pin, float fallback) {
    const FloatData* d = floatData(pin);
    return d != nullptr ? d->value : fallback;
}

// Fills a block from a float or audio input: the float everywhere, or the samples; `fallback`
// everywhere when the input carries neither.
inline void readControlBlock(const InputPin& pin, float* block, float fallback) {
    if (const AnalogData* a = audioData(pin)) {
        for (int i = 0; i < BLOCK_SIZE; ++i) block[i] = a->samples[static_cast<std::size_t>(i)];
        return;
    }
    const float v = floatOr(pin, fallback);
    for (int i = 0; i < BLOCK_SIZE; ++i) block[i] = v;
}

// Output data by kind; the module knows the type of its own outputs.
inline float* samplesOf(AudioData* d) { return static_cast<AnalogData*>(d)->samples.data(); }
inline StereoAnalogData& stereoOf(AudioData* d) { return *static_cast<StereoAnalogData*>(d); }
inline FloatData& floatOf(AudioData* d) { return *static_cast<FloatData*>(d); }

}  // namespace audio
