// The samples of a WAV file the engine wrote, as floats per channel (16-bit PCM scaled by 1/32768,
// 32-bit float as stored), for tests that compare renders sample for sample.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace support {

// Walks the chunks of a RIFF file held in memory and splits its interleaved frames into two
// vectors of equal length. The fmt chunk must come before data, because its tag decides the sample
// width, and the channel count is not read, so the input must be stereo.
struct StereoSamples {
    std::vector<float> left, right;
};

inline StereoSamples readStereoWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto le32 = [&](std::size_t at) {
        // The cast keeps a top byte of 0x80 or more from shifting into the sign bit of an int.
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    StereoSamples samples;
    int format = 0;
    // Chunks start after the 12-byte RIFF header; an unreadable file yields no bytes, so both
    // channels stay empty.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = le32(at + 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) format = bytes[at + 8] | bytes[at + 9] << 8;
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            const std::size_t width = format == 3 ? 4 : 2;
            // Only whole frames count: 10 bytes of 16-bit data give two frames, and the last 2
            // bytes are dropped.
            for (std::size_t i = at + 8; i + 2 * width <= at + 8 + size && i + 2 * width <= bytes.size();
                 i += 2 * width) {
                float pair[2];
                for (std::size_t c = 0; c < 2; ++c) {
                    const std::size_t s = i + c * width;
                    if (format == 3) {
                        const std::uint32_t b = le32(s);
                        std::memcpy(&pair[c], &b, 4);
                    } else {
                        // The int16 cast restores the sign: bytes 00 80 become -32768, hence -1.0.
                        pair[c] =
                            static_cast<float>(static_cast<std::int16_t>(bytes[s] | bytes[s + 1] << 8)) / 32768.0f;
                    }
                }
                samples.left.push_back(pair[0]);
                samples.right.push_back(pair[1]);
            }
        }
        // Chunks are padded to even length, so a size of 5 advances 14 bytes.
        at += 8 + size + (size & 1);
    }
    return samples;
}

}  // namespace support
