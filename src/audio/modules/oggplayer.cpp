// The music player. Its position counts whole frames, so a skip can never leave left and right
// swapped or point outside the decoded samples.
#include "audio/modules/oggplayer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "audio/audiodata.h"
#include "audio/constants.h"
#include "audio/oggbuffer.h"

namespace audio::modules {

OGGPlayer::OGGPlayer(const OGGBuffer& buffer)
    : AudioModule("OGGPlayer"),
      samples_(buffer.samplesPointer()),
      channels_(static_cast<std::size_t>(std::max(buffer.getChannels(), 0))),
      totalFrames_(channels_ > 0 ? buffer.sampleCount() / channels_ : 0) {
    applyDefaults();
}

void OGGPlayer::process() {
    auto& block = static_cast<StereoAnalogData&>(*out.data());
    if (isPaused()) {
        block.clear();
        return;
    }
    std::lock_guard guard(positionLock_);
    const std::size_t available = std::min<std::size_t>(BLOCK_SIZE, totalFrames_ - position_);
    const std::int16_t* frame = samples_ + position_ * channels_;
    // The right side reads the second channel, or the only one of a mono file.
    const std::size_t rightOffset = channels_ > 1 ? 1 : 0;
    for (std::size_t i = 0; i < available; ++i, frame += channels_) {
        block.left[i] = static_cast<float>(frame[0] / 32767.0);
        block.right[i] = static_cast<float>(frame[rightOffset] / 32767.0);
    }
    std::fill(block.left.begin() + available, block.left.end(), 0.0f);
    std::fill(block.right.begin() + available, block.right.end(), 0.0f);
    position_ += available;
}

void OGGPlayer::skip(double seconds) {
    if (std::isnan(seconds)) {
        return;
    }
    const double frames = std::nearbyint(seconds * SAMPLE_RATE_D);
    std::lock_guard guard(positionLock_);
    const double target = std::clamp(static_cast<double>(position_) + frames, 0.0, static_cast<double>(totalFrames_));
    position_ = static_cast<std::size_t>(target);
}

std::size_t OGGPlayer::positionFrames() const {
    std::lock_guard guard(positionLock_);
    return position_;
}

}  // namespace audio::modules
