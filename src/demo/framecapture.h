// Writes captured frames and their sound: a folder of numbered PNG files with the sound as a
// WAV file beside them, or, for a path ending in ".mp4", a video made by piping raw frames to
// ffmpeg and muxing the sound in at the end. The target is checked when the object is built,
// so a path that cannot be written fails before any loading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "util/error.h"

namespace demo {

class CaptureError : public util::Error {
public:
    using util::Error::Error;
};

class FrameCapture {
public:
    // width x height: the window; fps: frames per second of the video; firstAudioFrame: the
    // index (44100 Hz) of the first sound frame to keep, the one at the first captured frame.
    FrameCapture(std::string path, int width, int height, int fps, bool withSound, long long firstAudioFrame);
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    static bool isVideoPath(const std::string& path);
    static bool ffmpegAvailable();

    // Reads the window's back buffer (call before the swap) and writes it as frame `number`.
    void writeFrame(long long number);
    // Interleaved 16-bit stereo starting at sound frame `firstFrame`; frames before the
    // first kept one and from `lastAudioFrame` on are dropped.
    void writeAudio(const std::vector<std::int16_t>& samples, long long firstFrame);
    void setLastAudioFrame(long long frame) { lastAudioFrame_ = frame; }
    // Closes the video stream and the sound file and muxes them; throws on failure.
    void finish();

    const std::string& path() const { return path_; }
    bool video() const { return video_; }

private:
    void openWav(const std::string& wavPath);
    void closeWav();

    std::string path_;
    int width_;
    int height_;
    int fps_;
    bool video_;
    bool withSound_;
    long long firstAudioFrame_;
    long long lastAudioFrame_ = -1;
    std::vector<unsigned char> pixels_;
    std::vector<unsigned char> flipped_;
    std::FILE* ffmpeg_ = nullptr;
    std::FILE* wav_ = nullptr;
    std::string wavPath_;
    std::string videoOnlyPath_;
    long long wavFrames_ = 0;
    bool finished_ = false;
};

}  // namespace demo
