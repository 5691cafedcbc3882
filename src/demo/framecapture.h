// Writes captured frames and their sound: a folder of numbered PNG files with the sound as a
// WAV file beside them, or, for a path ending in ".mp4", a video made by piping raw frames to
// ffmpeg and muxing the sound in at the end. Nothing is written in place before the capture is
// complete: the frames go to a temporary folder beside the target folder, the video to a
// temporary file beside the target file, and finish() moves them into place, so a capture that
// fails (a full disk, ffmpeg gone) leaves the earlier capture as it was. The target is checked
// when the object is built, so a path that cannot be written fails before any loading; a folder
// that holds anything but an earlier capture's frames and sound is refused, never replaced.
//
// The drawing thread only reads the window back; compressing and writing happen on writer
// threads fed through a small bounded queue of frame buffers, so the drawing waits only when
// the writers fall behind by the whole queue. PNG files are compressed in parallel where there
// are cores to spare and still written in frame order; video frames go to ffmpeg in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/wavwriter.h"
#include "util/childprocess.h"
#include "util/error.h"
#include "util/outputfile.h"

namespace demo {

class CaptureError : public util::Error {
public:
    using util::Error::Error;
};

class FrameCapture {
public:
    // The x264 settings of a video capture. On 90 frames of the opening scene at 1280 x 720,
    // ffmpeg with "ultrafast" spends 9 ms of CPU a frame against 14 for "superfast" (from BGRA
    // frames, its own conversion to yuv420p included), for 0.5 dB less (PSNR 44.2 dB against the exact
    // yuv420p frames) in files 1.4 times as large; beside a drawing that takes every core, each
    // ms the encoder spends is time the drawing waits. Quality 18 keeps the paper's grain and the
    // one-pixel outlines of the letters.
    static constexpr const char* VIDEO_PRESET = "ultrafast";
    static constexpr int VIDEO_QUALITY = 18;  // x264's constant rate factor; lower is finer
    // zlib's fastest level: on the demo's frames a fifth of the time of the default level 6 for
    // files about a quarter larger (910 KB against 730 KB at 1280 x 720).
    static constexpr int PNG_COMPRESSION_LEVEL = 1;

    // width x height: the window; fps: frames per second of the video; firstAudioFrame: the
    // index (44100 Hz) of the first sound frame to keep, the one at the first captured frame.
    FrameCapture(std::string path, int width, int height, int fps, bool withSound, long long firstAudioFrame);
    // Stops the writer threads after the frames already queued; the files of an unfinished
    // capture are removed.
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    static bool isVideoPath(const std::string& path);
    static bool ffmpegAvailable();

    // Reads the window's back buffer (call before the swap) and queues it as frame `number`.
    // Throws the CaptureError of a frame that failed to be written since the last call.
    void writeFrame(long long number);
    // Interleaved 16-bit stereo starting at sound frame `firstFrame`; frames before the
    // first kept one and from `lastAudioFrame` on are dropped.
    void writeAudio(const std::vector<std::int16_t>& samples, long long firstFrame);
    void setLastAudioFrame(long long frame) { lastAudioFrame_ = frame; }
    // Waits for every queued frame, closes the video stream and the sound file, muxes them and
    // moves the capture into place; throws on failure, leaving the earlier capture.
    void finish();

    const std::string& path() const { return path_; }
    bool video() const { return video_; }
    // Threads that compress or send frames.
    int writerCount() const { return static_cast<int>(writers_.size()); }

    // A frame as read back: BGRA rows from the bottom up, as GL counts them.
    struct Frame {
        long long number = 0;
        long long sequence = 0;  // order of arrival, the order of writing
        std::vector<unsigned char> pixels;
    };
    // Encodes a frame as an RGB PNG file in memory, rows from the top.
    static std::vector<unsigned char> encodePng(const Frame& frame, int width, int height);

private:
    void writerLoop();
    void writeVideoFrame(const Frame& frame);
    void writePngFrame(const Frame& frame);
    void fail(const std::string& message);
    void throwIfFailed();
    void stopWriters();
    void openFolder();
    void commitFolder();

    std::string path_;
    int width_;
    int height_;
    int fps_;
    bool video_;
    bool withSound_;
    long long firstAudioFrame_;
    long long lastAudioFrame_ = -1;
    std::optional<audio::WavWriter> wav_;
    std::optional<util::ChildProcess> ffmpeg_;
    std::vector<unsigned char> yuv_;  // the picture being sent, used by the single video writer
    // A video: the file ffmpeg makes, and before the sound is muxed in, the picture and the sound.
    std::optional<util::OutputFile> output_;
    std::optional<util::OutputFile> videoOnly_;
    std::optional<util::OutputFile> soundOnly_;
    // Frames: the folder they go to until finish() puts it in place of `path_`.
    std::string folder_;
    bool finished_ = false;

    // Shared with the writer threads, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<unsigned char>> free_;  // buffers ready for the next read-back
    std::deque<Frame> queue_;
    long long queued_ = 0;       // frames handed to the writers
    long long nextToWrite_ = 0;  // sequence of the next frame to reach its file
    long long inFlight_ = 0;     // frames taken by a writer and not yet written
    bool stopping_ = false;
    std::string error_;
    std::vector<std::thread> writers_;
};

}  // namespace demo
