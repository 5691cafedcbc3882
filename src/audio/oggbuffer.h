// The whole first logical stream of an OGG Vorbis file decoded into memory as 16-bit PCM.
// Decoding once, before playback, leaves the audio thread nothing to do but copy samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio {

class OGGFile;

class OGGBuffer {
public:
    // Decodes the file completely (opening and closing it). Throws AudioError if the file cannot
    // be opened as Vorbis or its music does not fit in memory; then no buffer exists. Music that
    // ends before the length the file claims is kept, with one warning on standard error.
    explicit OGGBuffer(OGGFile& file);

    // Samples per frame of the decoded data (1 = mono, 2 = stereo, ...).
    int getChannels() const { return channels_; }
    // Signed 16-bit samples in host byte order, channels interleaved.
    const std::int16_t* samplesPointer() const { return pcm_.data(); }
    // Individual samples over all channels (frames × channels).
    std::size_t sampleCount() const { return pcm_.size(); }
    // Decoded frames, and the frames the file claims to hold (0 when it claims nothing).
    std::size_t frames() const { return channels_ > 0 ? pcm_.size() / static_cast<std::size_t>(channels_) : 0; }
    std::size_t claimedFrameCount() const { return claimedFrames_; }
    // True when the decoded music ends before the claimed length, which has been warned about.
    bool shorterThanClaimed() const { return frames() < claimedFrames_; }

private:
    void load(OGGFile& file);

    std::vector<std::int16_t> pcm_;
    int channels_ = 0;
    std::size_t claimedFrames_ = 0;
};

}  // namespace audio
