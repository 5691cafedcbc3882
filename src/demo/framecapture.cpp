// FrameCapture: PNG through libpng at zlib's fastest level, video through an ffmpeg child
// process fed raw yuv420p pictures (every file name behind "file:", so none reads as an
// option; the conversion is toYuv420's), sound through WavWriter. Reading back BGRA is what
// the window holds, so the read-back on the drawing thread is a plain copy; the writers reorder
// channels and rows, or convert to yuv420p.
#include "demo/framecapture.h"

#include <GL/glew.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "demo/yuv420.h"
#include "gl/fbo.h"
#include "util/textfile.h"

namespace demo {

namespace fs = std::filesystem;

namespace {

// The libpng write structures of one file, released together.
class PngWriteStruct {
public:
    PngWriteStruct() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png ? png_create_info_struct(png) : nullptr;
        if (!png || !info) throw CaptureError("Out of memory for a PNG frame");
    }
    ~PngWriteStruct() { png_destroy_write_struct(&png, &info); }
    PngWriteStruct(const PngWriteStruct&) = delete;
    PngWriteStruct& operator=(const PngWriteStruct&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

void appendToVector(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void noFlush(png_structp) {}

// libpng reports errors by longjmp; this frame holds nothing that needs destroying.
bool compressRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_info(png, info);
    // The rows hold B, G, R and one unused byte: write them as R, G, B.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool FrameCapture::isVideoPath(const std::string& path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".mp4") == 0;
}

bool FrameCapture::ffmpegAvailable() { return util::ChildProcess::onPath("ffmpeg"); }

FrameCapture::FrameCapture(std::string path, int width, int height, int fps, bool withSound, long long firstAudioFrame)
    : path_(std::move(path)),
      width_(width),
      height_(height),
      fps_(fps),
      video_(isVideoPath(path_)),
      withSound_(withSound),
      firstAudioFrame_(firstAudioFrame) {
    if (video_) {
        if (!ffmpegAvailable())
            throw CaptureError("Cannot write video " + path_ +
                               " : ffmpeg is not installed (give a folder to get PNG frames)");
        try {
            output_.emplace(path_);
            if (withSound_) {
                videoOnly_.emplace(path_);
                soundOnly_.emplace(path_);
            }
        } catch (const util::FileWriteError& e) {
            throw CaptureError(e.what());
        }
        // The picture goes to ffmpeg as yuv420p, converted on the writer thread: 1.5 bytes a
        // pixel through the pipe instead of 4, and the conversion costs 0.4 ms of CPU for a
        // 1280 x 720 frame here with AVX2 (1.5 without) against 2.6 in ffmpeg's general scaler.
        // The temporary files' names do not end in ".mp4": the container is named.
        const std::string size = std::to_string(width_ + width_ % 2) + "x" + std::to_string(height_ + height_ % 2);
        std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
        args.insert(args.end(),
                    {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-r", std::to_string(fps_), "-i", "-"});
        args.insert(args.end(),
                    {"-c:v", "libx264", "-preset", VIDEO_PRESET, "-crf", std::to_string(VIDEO_QUALITY), "-pix_fmt",
                     "yuv420p", "-f", "mp4", "file:" + (withSound_ ? videoOnly_ : output_)->temporaryPath()});
        try {
            ffmpeg_.emplace(std::move(args));
        } catch (const util::ChildProcessError& e) {
            throw CaptureError("Cannot start ffmpeg for " + path_ + " : " + e.what());
        }
        if (withSound_) wav_.emplace(soundOnly_->temporaryPath(), audio::WavWriter::Format::INT16, path_);
    } else {
        openFolder();
        if (withSound_)
            wav_.emplace((fs::path(folder_) / "sound.wav").string(), audio::WavWriter::Format::INT16,
                         (fs::path(path_) / "sound.wav").string());
    }

    // The renderer's own threads draw on every core; PNG compression (30 ms of CPU for a
    // 1280 x 720 frame, about half the drawing) takes the cores beyond one, a video needs a
    // single writer to keep its frames in order.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int writers = video_ ? 1 : std::clamp(cores - 1, 1, 4);
    for (int i = 0; i < writers + 2; ++i) free_.emplace_back();
    for (int i = 0; i < writers; ++i) writers_.emplace_back([this] { writerLoop(); });
}

FrameCapture::~FrameCapture() {
    stopWriters();
    wav_.reset();
    ffmpeg_.reset();
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

namespace {

// The names an earlier capture leaves in its folder: its frames and its sound.
bool isCaptureFile(const std::string& name) {
    if (name == "sound.wav") return true;
    return name.size() == 15 && name.compare(0, 5, "frame") == 0 && name.compare(11, 4, ".png") == 0 &&
           std::all_of(name.begin() + 5, name.begin() + 11, [](char c) { return c >= '0' && c <= '9'; });
}

// The first entry of `folder` that no capture wrote, or "" when there is none.
std::string foreignEntry(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isCaptureFile(name) || !it->is_regular_file()) return name;
    }
    return "";
}

}  // namespace

void FrameCapture::openFolder() {
    // The target as a name beside which the temporary folder is made: "out/frames/" is "out/frames".
    fs::path target = fs::path(path_).lexically_normal();
    if (target.filename().empty()) target = target.parent_path();
    path_ = target.string();
    std::error_code error;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    if (error) throw CaptureError("Cannot create capture folder " + path_ + " : " + error.message());
    if (fs::exists(fs::symlink_status(target, error))) {
        if (!fs::is_directory(fs::status(target, error)))
            throw CaptureError("Cannot create capture folder " + path_ + " : it is a file");
        // A link to a folder is written through, as writing into it would: the folder it names
        // is replaced.
        if (fs::is_symlink(target, error)) {
            target = fs::canonical(target, error);
            path_ = target.string();
        }
        if (const std::string name = foreignEntry(target); !name.empty())
            throw CaptureError("Cannot capture into " + path_ + " : it holds " + util::printable(name) +
                               ", which no capture wrote (name a new folder or one of an earlier capture)");
    }
    std::string name = path_ + ".XXXXXX";
    if (mkdtemp(name.data()) == nullptr)
        throw CaptureError("Cannot create capture folder " + path_ + " : " + std::strerror(errno));
    folder_ = name;
    // mkdtemp keeps the folder to its owner; the capture gets the mode of any new folder.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(folder_.c_str(), 0777 & ~mask);
}

void FrameCapture::commitFolder() {
    const fs::path target(path_);
    std::error_code error;
    // A folder that came while the capture ran, with files of its own, is kept as well.
    if (fs::exists(target, error)) {
        if (const std::string name = foreignEntry(target); !name.empty())
            throw CaptureError("Cannot capture into " + path_ + " : it holds " + util::printable(name) +
                               ", which no capture wrote");
    }
    // The earlier capture and the new one trade places in one step; where the file system cannot,
    // the earlier one is moved aside first. What is left under the temporary name is the old one.
    if (std::rename(folder_.c_str(), path_.c_str()) == 0) {
        folder_.clear();
        return;
    }
    if (renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) != 0) {
        std::string aside = path_ + ".XXXXXX";
        if (mkdtemp(aside.data()) == nullptr || std::rename(path_.c_str(), aside.c_str()) != 0)
            throw CaptureError("Cannot move the capture into " + path_ + " : " + std::strerror(errno));
        if (std::rename(folder_.c_str(), path_.c_str()) != 0) {
            const int reason = errno;
            std::rename(aside.c_str(), path_.c_str());
            throw CaptureError("Cannot move the capture into " + path_ + " : " + std::strerror(reason));
        }
        folder_ = aside;
    }
    fs::remove_all(folder_, error);
    folder_.clear();
}

void FrameCapture::stopWriters() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& t : writers_) t.join();
    writers_.clear();
}

void FrameCapture::fail(const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        if (error_.empty()) error_ = message;
    }
    changed_.notify_all();
}

void FrameCapture::throwIfFailed() {
    std::lock_guard lock(mutex_);
    if (!error_.empty()) throw CaptureError(error_);
}

void FrameCapture::writeFrame(long long number) {
    Frame frame;
    frame.number = number;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !free_.empty() || !error_.empty(); });
        if (!error_.empty()) throw CaptureError(error_);
        frame.pixels = std::move(free_.back());
        free_.pop_back();
    }
    frame.pixels.resize(static_cast<size_t>(width_) * height_ * 4);
    // The window's read buffer and the row alignment are put back: what runs after a captured
    // frame finds the state it would find after a live one.
    gl::FBO::screen().bind();
    GLint readBuffer = GL_BACK;
    GLint alignment = 4;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, frame.pixels.data());
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    {
        std::lock_guard lock(mutex_);
        frame.sequence = queued_++;
        queue_.push_back(std::move(frame));
    }
    changed_.notify_all();
}

void FrameCapture::writerLoop() {
    for (;;) {
        Frame frame;
        bool failed;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            if (queue_.empty()) return;
            frame = std::move(queue_.front());
            queue_.pop_front();
            failed = !error_.empty();
        }
        if (!failed) {
            try {
                if (video_)
                    writeVideoFrame(frame);
                else
                    writePngFrame(frame);
            } catch (const std::exception& e) {
                fail(e.what());
            }
        }
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(frame.pixels));
        }
        changed_.notify_all();
    }
}

void FrameCapture::writeVideoFrame(const Frame& frame) {
    toYuv420(frame.pixels.data(), width_, height_, yuv_);
    if (!ffmpeg_->write(yuv_.data(), yuv_.size())) throw CaptureError("ffmpeg stopped taking frames for " + path_);
}

std::vector<unsigned char> FrameCapture::encodePng(const Frame& frame, int width, int height) {
    PngWriteStruct s;
    std::vector<unsigned char> out;
    out.reserve(static_cast<size_t>(width) * height * 2);
    png_set_write_fn(s.png, &out, appendToVector, noFlush);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(s.png, PNG_COMPRESSION_LEVEL);
    // One filter for every row: trying them all per row costs more than it saves at this level.
    png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(&frame.pixels[static_cast<size_t>(height - 1 - y) * stride]);
    if (!compressRows(s.png, s.info, rows.data()))
        throw CaptureError("Cannot compress frame " + std::to_string(frame.number));
    return out;
}

void FrameCapture::writePngFrame(const Frame& frame) {
    const std::vector<unsigned char> png = encodePng(frame, width_, height_);
    char name[32];
    std::snprintf(name, sizeof name, "frame%06lld.png", frame.number);
    const std::string file = (fs::path(folder_) / name).string();
    // Compressed in parallel, written in order: wait for the frames before this one.
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return nextToWrite_ == frame.sequence || !error_.empty(); });
        if (!error_.empty()) return;
    }
    errno = 0;
    std::FILE* f = std::fopen(file.c_str(), "wb");
    const bool written = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    int reason = errno;
    const bool closed = f && std::fclose(f) == 0;
    if (written && !closed) reason = errno;
    if (!written || !closed)
        throw CaptureError("Cannot write frame " + (fs::path(path_) / name).string() + " : " +
                           std::strerror(reason != 0 ? reason : EIO));
    {
        std::lock_guard lock(mutex_);
        ++nextToWrite_;
    }
    changed_.notify_all();
}

void FrameCapture::writeAudio(const std::vector<std::int16_t>& samples, long long firstFrame) {
    if (!wav_) return;
    const long long count = static_cast<long long>(samples.size() / 2);
    long long begin = std::max(0LL, firstAudioFrame_ - firstFrame);
    long long end = count;
    if (lastAudioFrame_ >= 0) end = std::min(end, lastAudioFrame_ - firstFrame);
    if (end <= begin) return;
    wav_->write(&samples[static_cast<size_t>(begin) * 2], static_cast<size_t>(end - begin));
}

void FrameCapture::finish() {
    if (finished_) return;
    finished_ = true;
    stopWriters();
    throwIfFailed();
    if (wav_) wav_->close();
    if (!ffmpeg_) return commitFolder();
    const int status = ffmpeg_->wait();
    ffmpeg_.reset();
    if (status != 0) throw CaptureError("ffmpeg failed to write " + path_);
    if (withSound_) {
        const int mux = util::ChildProcess::run({"ffmpeg",
                                                 "-hide_banner",
                                                 "-loglevel",
                                                 "error",
                                                 "-y",
                                                 "-f",
                                                 "mp4",
                                                 "-i",
                                                 "file:" + videoOnly_->temporaryPath(),
                                                 "-f",
                                                 "wav",
                                                 "-i",
                                                 "file:" + soundOnly_->temporaryPath(),
                                                 "-c:v",
                                                 "copy",
                                                 "-c:a",
                                                 "aac",
                                                 "-b:a",
                                                 "192k",
                                                 "-shortest",
                                                 "-f",
                                                 "mp4",
                                                 "file:" + output_->temporaryPath()});
        videoOnly_.reset();
        soundOnly_.reset();
        if (mux != 0) throw CaptureError("ffmpeg failed to add the sound to " + path_);
    }
    try {
        output_->commit();
    } catch (const util::FileWriteError& e) {
        throw CaptureError(e.what());
    }
}

}  // namespace demo
