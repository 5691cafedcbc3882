// Runs the audio graph without a device, as fast as the caller asks: it pulls its DAC block by
// block and hands out exactly what the device would receive, any number of frames at a time, so
// that picture and sound can be rendered in step (capture, offline tools). It can also record
// everything it renders to a WAV file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/modules/dac.h"
#include "audio/wavwriter.h"

namespace audio {

class OfflineRenderer {
public:
    using SampleFormat = WavWriter::Format;

    OfflineRenderer();
    // Completes a recording still running (errors are lost; call stopRecording to see them).
    ~OfflineRenderer();

    OfflineRenderer(const OfflineRenderer&) = delete;
    OfflineRenderer& operator=(const OfflineRenderer&) = delete;

    // The graph's sink: connect the graph's stereo output to dac().in.
    modules::DAC& dac() { return *dac_; }

    // Renders the next numFrames frames as interleaved left/right pairs (2 × numFrames values):
    // 16-bit exactly as the device gets them, or the DAC's floats unclamped. Blocks are rendered
    // only as far as needed; the rest of the last block is kept for the next call, so after a
    // call the graph (for instance a follower's level) has seen exactly up to the last frame's
    // block. Throws AudioError if a recording cannot be written.
    void render(std::int16_t* interleaved, std::size_t numFrames);
    void render(float* interleaved, std::size_t numFrames);
    std::vector<std::int16_t> renderInt16(std::size_t numFrames);
    std::vector<float> renderFloat(std::size_t numFrames);

    // Frames handed out so far, and the same in seconds at 44100 Hz.
    std::int64_t framesRendered() const { return frames_; }
    double secondsRendered() const;

    // From now on every rendered frame is also written to a 44100 Hz stereo WAV file at `path`
    // (16-bit PCM or 32-bit float). Throws AudioError if the file cannot be created.
    void startRecording(const std::string& path, SampleFormat format);
    // Completes the WAV header and closes the file; throws AudioError if that fails.
    void stopRecording();
    bool isRecording() const { return recording_ != nullptr; }

    // Renders numFrames frames straight into a new WAV file.
    void renderToWav(const std::string& path, std::size_t numFrames, SampleFormat format);

private:
    struct Recording;

    // Calls emit(left, right, count, offset) for consecutive runs of frames, ticking the DAC
    // whenever the current block is used up; offset counts frames from the start of the call.
    template <class Emit>
    void pull(std::size_t numFrames, Emit&& emit);
    void record(const float* left, const float* right, std::size_t count);
    void flushRecording();

    std::unique_ptr<modules::DAC> dac_;
    std::size_t used_;  // frames of the DAC's current block already handed out
    std::int64_t frames_ = 0;
    std::unique_ptr<Recording> recording_;
};

}  // namespace audio
