// Device-free rendering. The 16-bit path converts with toDeviceSamples as the SDL device does,
// so offline output is bit-identical to what the device plays; recordings go through WavWriter.
#include "audio/offlinerenderer.h"

#include <algorithm>

#include "audio/constants.h"
#include "audio/devicesamples.h"
#include "audio/errors.h"

namespace audio {

// One WAV file in progress, with the samples gathered during a single render call. Only the vector
// matching the file's format is filled; the other stays empty.
struct OfflineRenderer::Recording {
    explicit Recording(const std::string& path, SampleFormat format) : wav(path, format) {}
    WavWriter wav;
    std::vector<std::int16_t> pendingInt16;  // the samples of the current render call
    std::vector<float> pendingFloat;
};

// Starting used_ at BLOCK_SIZE marks the block as used up, so the first pull ticks the DAC before
// reading from it.
OfflineRenderer::OfflineRenderer() : dac_(std::make_unique<modules::DAC>()), used_(BLOCK_SIZE) {}

OfflineRenderer::~OfflineRenderer() {
    if (recording_ != nullptr) {
        try {
            stopRecording();
        } catch (const AudioError&) {
            // A destructor cannot report it; stopRecording is the checked way out.
        }
    }
}

template <class Emit>
void OfflineRenderer::pull(std::size_t numFrames, Emit&& emit) {
    std::size_t done = 0;
    while (done < numFrames) {
        // With 64-frame blocks, a first call for 100 frames ticks twice and emits 64, then 36,
        // leaving used_ at 36; the next call begins with the remaining 28 frames before it ticks
        // again.
        if (used_ == BLOCK_SIZE) {
            dac_->tick();
            used_ = 0;
        }
        const std::size_t count = std::min<std::size_t>(BLOCK_SIZE - used_, numFrames - done);
        const float* left = dac_->leftBlock() + used_;
        const float* right = dac_->rightBlock() + used_;
        emit(left, right, count, done);
        if (recording_ != nullptr) {
            record(left, right, count);
        }
        used_ += count;
        done += count;
    }
    // Counted before the flush, so frames the caller has already received still count when writing
    // the recording throws.
    frames_ += static_cast<std::int64_t>(numFrames);
    flushRecording();
}

void OfflineRenderer::render(std::int16_t* interleaved, std::size_t numFrames) {
    pull(numFrames, [interleaved](const float* left, const float* right, std::size_t count, std::size_t offset) {
        toDeviceSamples(left, right, count, interleaved + 2 * offset);
    });
}

void OfflineRenderer::render(float* interleaved, std::size_t numFrames) {
    pull(numFrames, [interleaved](const float* left, const float* right, std::size_t count, std::size_t offset) {
        float* out = interleaved + 2 * offset;
        for (std::size_t i = 0; i < count; ++i) {
            *out++ = left[i];
            *out++ = right[i];
        }
    });
}

std::vector<std::int16_t> OfflineRenderer::renderInt16(std::size_t numFrames) {
    std::vector<std::int16_t> out(2 * numFrames);
    render(out.data(), numFrames);
    return out;
}

std::vector<float> OfflineRenderer::renderFloat(std::size_t numFrames) {
    std::vector<float> out(2 * numFrames);
    render(out.data(), numFrames);
    return out;
}

double OfflineRenderer::secondsRendered() const { return static_cast<double>(frames_) / SAMPLE_RATE_D; }

void OfflineRenderer::startRecording(const std::string& path, SampleFormat format) {
    // The old file is closed first; if that throws, the new recording is not started.
    if (recording_ != nullptr) {
        stopRecording();
    }
    recording_ = std::make_unique<Recording>(path, format);
}

void OfflineRenderer::record(const float* left, const float* right, std::size_t count) {
    if (recording_->wav.format() == SampleFormat::INT16) {
        std::vector<std::int16_t>& pending = recording_->pendingInt16;
        const std::size_t used = pending.size();
        pending.resize(used + 2 * count);
        // The address is taken after the resize, which may have moved the buffer.
        toDeviceSamples(left, right, count, pending.data() + used);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            recording_->pendingFloat.push_back(left[i]);
            recording_->pendingFloat.push_back(right[i]);
        }
    }
}

void OfflineRenderer::flushRecording() {
    if (recording_ == nullptr) {
        return;
    }
    auto& r = *recording_;
    try {
        // Sizes count samples, hence the halving to frames. One of the two writes has zero frames,
        // because only one vector was filled.
        r.wav.write(r.pendingInt16.data(), r.pendingInt16.size() / 2);
        r.wav.write(r.pendingFloat.data(), r.pendingFloat.size() / 2);
    } catch (const AudioError&) {
        // Dropping the recording before rethrowing lets later render calls go on without it. The
        // reference r dangles from here on.
        recording_.reset();
        throw;
    }
    r.pendingInt16.clear();
    r.pendingFloat.clear();
}

// Nothing is pending between render calls, since pull flushes at its end, so closing is enough.
// Moving the pointer out first leaves recording_ null even if close throws.
void OfflineRenderer::stopRecording() {
    if (recording_ == nullptr) {
        return;
    }
    std::unique_ptr<Recording> r = std::move(recording_);
    r->wav.close();
}

void OfflineRenderer::renderToWav(const std::string& path, std::size_t numFrames, SampleFormat format) {
    startRecording(path, format);
    // Render in bounded chunks so that long files need little memory.
    constexpr std::size_t CHUNK_FRAMES = 16384;
    // The samples put here are discarded; the file is fed by pull as a side effect of rendering.
    std::vector<std::int16_t> scratch(2 * CHUNK_FRAMES);
    for (std::size_t done = 0; done < numFrames; done += CHUNK_FRAMES) {
        // For 40000 frames the chunks are 16384, 16384 and 7232.
        render(scratch.data(), std::min(CHUNK_FRAMES, numFrames - done));
    }
    stopRecording();
}

}  // namespace audio
