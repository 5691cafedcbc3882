// A RIFF reader for the two sample formats the offline renderer writes; other chunks are skipped.
#include "wavfile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "audio/constants.h"

namespace music {

namespace {

// Reads a whole file into memory, walks its chunks and splits the samples into two float channels.
// Numbers are put together byte by byte, lowest first, so the result doesn't depend on the host's
// byte order; the top byte is widened before its shift to stay clear of the sign bit. The format
// chunk has to come before the data chunk, because the samples are converted as soon as they are
// met.
std::uint32_t le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

StereoSamples readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto fail = [&](const std::string& why) { return std::runtime_error(path + ": " + why); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw fail("not a WAV file");

    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    StereoSamples out;
    bool haveData = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const std::uint32_t size = le32(chunk + 4);
        // The loop condition guarantees 8 bytes after at, so the subtraction can't wrap, as at + 8
        // + size could where size_t has 32 bits.
        if (size > bytes.size() - at - 8) throw fail("chunk runs past the end of the file");
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            bits = le16(body + 14);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
            if (channels != 2 || rate != audio::SAMPLE_RATE || !(pcm16 || float32))
                throw fail("expected 2 channels at 44100 Hz of 16-bit PCM or 32-bit float samples");
            // An incomplete last frame is dropped: 4098 bytes of 16-bit samples make 1024 frames
            // of 4 bytes.
            const std::size_t width = bits / 8, frames = size / (2 * width);
            out.left.resize(frames);
            out.right.resize(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                for (int c = 0; c < 2; ++c) {
                    const unsigned char* s = body + (2 * i + c) * width;
                    float v;
                    if (float32) {
                        const std::uint32_t word = le32(s);
                        std::memcpy(&v, &word, 4);
                    } else {
                        // The cast brings back the sign: 0x8000 becomes -32768 and so -1.
                        v = static_cast<std::int16_t>(le16(s)) / 32768.0f;
                    }
                    (c == 0 ? out.left : out.right)[i] = v;
                }
            }
            haveData = true;
        }
        // Chunks are padded to an even length, so a body of 5 bytes moves at by 14.
        at += 8 + size + (size & 1);
    }
    if (!haveData) throw fail("no data chunk");
    return out;
}

}  // namespace music
