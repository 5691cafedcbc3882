// The one conversion of the engine's float samples to the 16-bit samples a device plays and a
// 16-bit WAV file holds, shared by the SDL device and the offline renderer, so that a render is
// bit for bit what the device plays.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audio {

// Clamps to [-1, 1], scales by 32767 in single precision and truncates toward zero; a NaN
// becomes silence. The float product matters: the player reads a 16-bit sample s as
// float(s / 32767.0), a hair off s / 32767, and its float product with 32767 rounds back to s
// exactly for every s, where the product in double lands on either side of s and truncation then
// takes more than half the samples one step nearer zero. Written without branches, so that the
// loops over it vectorise.
inline std::int16_t toDeviceSample(float x) {
    float c = x < -1.0f ? -1.0f : x;
    c = c > 1.0f ? 1.0f : c;
    c = x == x ? c : 0.0f;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(c * 32767.0f));
}

// toDeviceSample over `count` frames of two channels, interleaved into `interleaved` (2 * count
// samples, left first), in vector versions.
void toDeviceSamples(const float* left, const float* right, std::size_t count, std::int16_t* interleaved);

}  // namespace audio
