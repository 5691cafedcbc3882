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
      samples(buffer.samplesPointer()),
      channels(static_cast<std::size_t>(std::max(buffer.getChannels(), 0))),
      totalFrames(channels > 0 ? buffer.sampleCount() / channels : 0) {
    applyDefaults();
}

void OGGPlayer::process() {
    auto& block = static_cast<StereoAnalogData&>(*out.data());
    if (isPaused()) {
        block.clear();
        return;
    }
    std::lock_guard guard(positionLock);
    const std::size_t available = std::min<std::size_t>(BLOCK_SIZE, totalFrames - position);
    const std::int16_t* frame = samples + position * channels;
    // The right side reads the second channel, or the only one of a mono file.
    const std::size_t rightOffset = channels > 1 ? 1 : 0;
    for (std::size_t i = 0; i < available; ++i, frame += channels) {
        block.left[i] = static_cast<float>(frame[0] / 32767.0);
        block.right[i] = static_cast<float>(frame[rightOffset] / 32767.0);
    }
    std::fill(block.left.begin() + available, block.left.end(), 0.0f);
    std::fill(block.right.begin() + available, block.right.end(), 0.0f);
    position += available;
}

void OGGPlayer::skip(double seconds) {
    if (std::isnan(seconds)) {
        return;
    }
    const double frames = std::nearbyint(seconds * SAMPLE_RATE_D);
    std::lock_guard guard(positionLock);
    const double target = std::clamp(static_cast<double>(position) + frames, 0.0,
                                     static_cast<double>(totalFrames));
    position = static_cast<std::size_t>(target);
}

std::size_t OGGPlayer::positionFrames() const {
    std::lock_guard guard(positionLock);
    return position;
}

}  // namespace audio::modules
