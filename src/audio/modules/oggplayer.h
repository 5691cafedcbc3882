// Plays decoded music into the graph, one stereo block at a time: the audio thread only copies
// and scales samples. The owner can hold it silent with a pause flag and move it with skip().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "audio/audiomodule.h"
#include "audio/outputpin.h"
#include "audio/spinlock.h"

namespace audio {
class OGGBuffer;
}

namespace audio::modules {

class OGGPlayer final : public AudioModule {
public:
    // Plays `buffer` from its start; the buffer is not copied and must outlive the player.
    explicit OGGPlayer(const OGGBuffer& buffer);

    // Writes the next 64 frames to "OUT" (a mono file on both sides; of more channels the first
    // two); zeros while paused or past the end.
    void process() override;

    // A paused player outputs silence and keeps its position.
    void setPaused(bool value) { paused_.store(value, std::memory_order_relaxed); }
    bool isPaused() const { return paused_.load(std::memory_order_relaxed); }

    // Moves the play position by `seconds` of 44100 Hz frames (negative moves back), rounded to
    // the nearest whole frame and kept between the start and the end of the music. A caller
    // that skips must move its own clock by the same amount.
    void skip(double seconds);

    // Frames played or skipped so far, and the length of the music in frames.
    std::size_t positionFrames() const;
    std::size_t lengthFrames() const { return totalFrames_; }

    // The music as stereo samples in [-1, 1].
    OutputPin out{*this, "OUT", AudioDataType::STEREO};

private:
    const std::int16_t* const samples_;
    const std::size_t channels_;
    const std::size_t totalFrames_;
    // Guards position between process() on the audio thread and skip() on any other thread.
    mutable SpinLock positionLock_;
    std::size_t position_ = 0;  // in frames
    // Written by the owner's thread (setPaused), read once per block by the audio thread.
    // Relaxed: the flag publishes no other data.
    std::atomic<bool> paused_{false};
};

}  // namespace audio::modules
