// FrameCapture: PNG frames through DevIL, video through an ffmpeg pipe, sound as 16-bit WAV.
#include "demo/framecapture.h"

#include <GL/glew.h>
#include <IL/il.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "audio/constants.h"
#include "gl/fbo.h"

namespace demo {

namespace fs = std::filesystem;

namespace {

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

void put16(std::FILE* f, unsigned v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

void put32(std::FILE* f, unsigned long v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

}  // namespace

bool FrameCapture::isVideoPath(const std::string& path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".mp4") == 0;
}

bool FrameCapture::ffmpegAvailable() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

FrameCapture::FrameCapture(std::string path, int width, int height, int fps, bool withSound,
                           long long firstAudioFrame)
    : path_(std::move(path)),
      width_(width),
      height_(height),
      fps_(fps),
      video_(isVideoPath(path_)),
      withSound_(withSound),
      firstAudioFrame_(firstAudioFrame),
      pixels_(static_cast<size_t>(width) * height * 3),
      flipped_(pixels_.size()) {
    std::error_code error;
    if (video_) {
        if (!ffmpegAvailable())
            throw CaptureError("Cannot write video " + path_ +
                               " : ffmpeg is not installed (give a folder to get PNG frames)");
        std::FILE* probe = std::fopen(path_.c_str(), "wb");
        if (!probe)
            throw CaptureError("Cannot write capture file " + path_ + " : " + std::strerror(errno));
        std::fclose(probe);
        videoOnlyPath_ = path_ + ".video.mp4";
        wavPath_ = path_ + ".sound.wav";
        // A dead ffmpeg must show up as a failed write, not kill the program.
        std::signal(SIGPIPE, SIG_IGN);
        const std::string command = "ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s " +
                                    std::to_string(width_) + "x" + std::to_string(height_) + " -r " +
                                    std::to_string(fps_) +
                                    " -i - -vf 'pad=ceil(iw/2)*2:ceil(ih/2)*2' -c:v libx264 -preset veryfast "
                                    "-crf 18 -pix_fmt yuv420p " +
                                    shellQuoted(withSound_ ? videoOnlyPath_ : path_);
        ffmpeg_ = popen(command.c_str(), "w");
        if (!ffmpeg_)
            throw CaptureError("Cannot start ffmpeg for " + path_);
    } else {
        fs::create_directories(path_, error);
        if (error || !fs::is_directory(path_))
            throw CaptureError("Cannot create capture folder " + path_ + (error ? " : " + error.message() : ""));
        const std::string probePath = (fs::path(path_) / ".write-test").string();
        std::FILE* probe = std::fopen(probePath.c_str(), "wb");
        if (!probe)
            throw CaptureError("Cannot write into capture folder " + path_ + " : " + std::strerror(errno));
        std::fclose(probe);
        fs::remove(probePath, error);
        wavPath_ = (fs::path(path_) / "sound.wav").string();
    }
    if (withSound_)
        openWav(wavPath_);
}

FrameCapture::~FrameCapture() {
    if (ffmpeg_)
        pclose(ffmpeg_);
    if (wav_)
        std::fclose(wav_);
}

void FrameCapture::openWav(const std::string& wavPath) {
    wav_ = std::fopen(wavPath.c_str(), "wb");
    if (!wav_)
        throw CaptureError("Cannot write sound file " + wavPath + " : " + std::strerror(errno));
    // Sizes are patched by closeWav once the length is known.
    std::fwrite("RIFF", 1, 4, wav_);
    put32(wav_, 0);
    std::fwrite("WAVEfmt ", 1, 8, wav_);
    put32(wav_, 16);
    put16(wav_, 1);
    put16(wav_, 2);
    put32(wav_, audio::SAMPLE_RATE);
    put32(wav_, audio::SAMPLE_RATE * 4);
    put16(wav_, 4);
    put16(wav_, 16);
    std::fwrite("data", 1, 4, wav_);
    put32(wav_, 0);
}

void FrameCapture::closeWav() {
    const unsigned long bytes = static_cast<unsigned long>(wavFrames_) * 4;
    std::fseek(wav_, 4, SEEK_SET);
    put32(wav_, 36 + bytes);
    std::fseek(wav_, 40, SEEK_SET);
    put32(wav_, bytes);
    const bool failed = std::ferror(wav_) != 0;
    std::fclose(wav_);
    wav_ = nullptr;
    if (failed)
        throw CaptureError("Cannot write sound file " + wavPath_);
}

void FrameCapture::writeFrame(long long number) {
    gl::FBO::screen().bind();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
    // GL counts rows from the bottom; pictures and videos start at the top.
    const size_t row = static_cast<size_t>(width_) * 3;
    for (int y = 0; y < height_; ++y)
        std::memcpy(&flipped_[static_cast<size_t>(y) * row], &pixels_[static_cast<size_t>(height_ - 1 - y) * row], row);

    if (video_) {
        if (std::fwrite(flipped_.data(), 1, flipped_.size(), ffmpeg_) != flipped_.size())
            throw CaptureError("ffmpeg stopped taking frames for " + path_);
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame%06lld.png", number);
    const std::string file = (fs::path(path_) / name).string();
    ILuint image = ilGenImage();
    ilBindImage(image);
    ilTexImage(width_, height_, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, flipped_.data());
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    ilEnable(IL_FILE_OVERWRITE);
    const bool saved = ilSave(IL_PNG, file.c_str()) == IL_TRUE;
    ilDeleteImage(image);
    while (ilGetError() != IL_NO_ERROR) {
    }
    if (!saved)
        throw CaptureError("Cannot write frame " + file);
}

void FrameCapture::writeAudio(const std::vector<std::int16_t>& samples, long long firstFrame) {
    if (!wav_)
        return;
    const long long count = static_cast<long long>(samples.size() / 2);
    long long begin = std::max(0LL, firstAudioFrame_ - firstFrame);
    long long end = count;
    if (lastAudioFrame_ >= 0)
        end = std::min(end, lastAudioFrame_ - firstFrame);
    if (end <= begin)
        return;
    std::fwrite(&samples[static_cast<size_t>(begin) * 2], 4, static_cast<size_t>(end - begin), wav_);
    wavFrames_ += end - begin;
}

void FrameCapture::finish() {
    if (finished_)
        return;
    finished_ = true;
    if (wav_)
        closeWav();
    if (ffmpeg_) {
        const int status = pclose(ffmpeg_);
        ffmpeg_ = nullptr;
        if (status != 0)
            throw CaptureError("ffmpeg failed to write " + path_);
        if (withSound_) {
            const std::string command = "ffmpeg -hide_banner -loglevel error -y -i " + shellQuoted(videoOnlyPath_) +
                                        " -i " + shellQuoted(wavPath_) + " -c:v copy -c:a aac -b:a 192k -shortest " +
                                        shellQuoted(path_);
            const int mux = std::system(command.c_str());
            std::error_code error;
            fs::remove(videoOnlyPath_, error);
            fs::remove(wavPath_, error);
            if (mux != 0)
                throw CaptureError("ffmpeg failed to add the sound to " + path_);
        }
    }
}

}  // namespace demo
