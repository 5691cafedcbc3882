// Reads the stereo 44100 Hz WAV files the engine's offline renderer writes (16-bit PCM or
// 32-bit float), for the tools that encode and measure a render.
#pragma once

#include <string>
#include <vector>

namespace music {

struct StereoSamples {
    std::vector<float> left, right;  // 16-bit samples are scaled to -1 .. 32767/32768
};

// Throws std::runtime_error naming the file when it cannot be read or is not a 2-channel
// 44100 Hz WAV of 16-bit PCM or 32-bit float samples.
StereoSamples readWav(const std::string& path);

}  // namespace music
