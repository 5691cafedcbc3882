// FrameCapture: PNG through libpng at zlib's fastest level, video through an ffmpeg child
// process fed raw yuv420p pictures (every file name behind "file:", so none reads as an
// option), sound through WavWriter. Reading back BGRA is what the window holds, so the
// read-back on the drawing thread is a plain copy; the writers reorder channels and rows, or
// convert to yuv420p.
#include "demo/framecapture.h"

#include <GL/glew.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <png.h>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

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
    toYuv420(frame, width_, height_, yuv_);
    if (!ffmpeg_->write(yuv_.data(), yuv_.size())) throw CaptureError("ffmpeg stopped taking frames for " + path_);
}

namespace {

// BT.601 studio range in 15-bit fixed point: Y = 16 + 0.2568 R + 0.5041 G + 0.0979 B, and
// U and V, whose coefficients are rounded so that every grey has U = V = 128 exactly.
constexpr int FIXED = 15;
constexpr int YR = 8414, YG = 16519, YB = 3208;
constexpr int UR = -4857, UG = -9535, UB = 14392;
constexpr int VR = 14392, VG = -12052, VB = -2340;
constexpr int LUMA_BIAS = (16 << FIXED) + (1 << (FIXED - 1));
constexpr int CHROMA_BIAS = (128 << (FIXED + 2)) + (1 << (FIXED + 1));

unsigned char lumaOf(int r, int g, int b) {
    return static_cast<unsigned char>((YR * r + YG * g + YB * b + LUMA_BIAS) >> FIXED);
}

// From the sums of 4 pixels' channels.
unsigned char chromaOf(int cr, int cg, int cb, int r4, int g4, int b4) {
    return static_cast<unsigned char>((cr * r4 + cg * g4 + cb * b4 + CHROMA_BIAS) >> (FIXED + 2));
}

// The luma of `count` BGRA pixels, from `first` on.
void lumaRowFrom(const unsigned char* bgra, unsigned char* luma, int first, int count) {
    for (int x = first; x < count; ++x) luma[x] = lumaOf(bgra[4 * x + 2], bgra[4 * x + 1], bgra[4 * x]);
}

// The chroma of `count` 2 x 2 blocks of two BGRA rows, from block `first` on.
void chromaRowFrom(const unsigned char* top, const unsigned char* bottom, unsigned char* u, unsigned char* v, int first,
                   int count) {
    for (int x = first; x < count; ++x) {
        const unsigned char* a = top + 8 * x;
        const unsigned char* b = bottom + 8 * x;
        const int r4 = a[2] + a[6] + b[2] + b[6], g4 = a[1] + a[5] + b[1] + b[5], b4 = a[0] + a[4] + b[0] + b[4];
        u[x] = chromaOf(UR, UG, UB, r4, g4, b4);
        v[x] = chromaOf(VR, VG, VB, r4, g4, b4);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same integer arithmetic on AVX2, 32 pixels or 16 blocks at a time, for processors that
// have it: a 1280 x 720 picture in about a third of a millisecond instead of one and a half.
// Each pixel's channels are widened to 16 bits and multiplied by their coefficients in pairs
// (B and G, R and the unused byte), and the pairs are added.
#define QL_AVX2 __attribute__((target("avx2")))

QL_AVX2 inline __m256i widenedMadd(__m256i pixels, __m256i coefficients, bool high) {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_madd_epi16(high ? _mm256_unpackhi_epi8(pixels, zero) : _mm256_unpacklo_epi8(pixels, zero),
                             coefficients);
}

// The luma of 8 pixels as 32-bit integers, in order.
QL_AVX2 inline __m256i lumaOfEight(const unsigned char* bgra) {
    const __m256i coefficients = _mm256_setr_epi16(YB, YG, YR, 0, YB, YG, YR, 0, YB, YG, YR, 0, YB, YG, YR, 0);
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra));
    // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7: the pairwise sums put them back in order.
    const __m256i sums =
        _mm256_hadd_epi32(widenedMadd(pixels, coefficients, false), widenedMadd(pixels, coefficients, true));
    return _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(LUMA_BIAS)), FIXED);
}

QL_AVX2 void lumaRowAvx2(const unsigned char* bgra, unsigned char* luma, int count) {
    int x = 0;
    for (; x + 32 <= count; x += 32) {
        const unsigned char* p = bgra + 4 * x;
        const __m256i low = _mm256_packs_epi32(lumaOfEight(p), lumaOfEight(p + 32));
        const __m256i high = _mm256_packs_epi32(lumaOfEight(p + 64), lumaOfEight(p + 96));
        // Packing works within each 128-bit half: groups of 4 pixels come out as 0 2 4 6 1 3 5 7.
        const __m256i bytes =
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(luma + x), bytes);
    }
    lumaRowFrom(bgra, luma, x, count);
}

// For 8 pixels of the top row and the 8 below them, each pixel pair's weighted channels added:
// pixels 0 to 3 in the low half, 4 to 7 in the high half.
QL_AVX2 inline __m256i weightedColumns(__m256i top, __m256i bottom, __m256i coefficients) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero));
    const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero));
    return _mm256_hadd_epi32(_mm256_madd_epi16(low, coefficients), _mm256_madd_epi16(high, coefficients));
}

// 16 blocks' chroma from the weighted columns of their 32 pixels, 8 in each of `columns`.
QL_AVX2 inline __m128i chromaOfSixteen(const __m256i* columns) {
    const __m256i bias = _mm256_set1_epi32(CHROMA_BIAS);
    // Blocks 0 1 4 5 | 2 3 6 7, and 8 9 12 13 | 10 11 14 15.
    const __m256i first =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(columns[0], columns[1]), bias), FIXED + 2);
    const __m256i second =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(columns[2], columns[3]), bias), FIXED + 2);
    const __m256i words = _mm256_packs_epi32(first, second);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    // Groups 0 1 4 5, 2 3 6 7, 8 9 12 13, 10 11 14 15, then pairs put in order.
    const __m256i groups = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0));
    return _mm_shuffle_epi8(_mm256_castsi256_si128(groups),
                            _mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15));
}

QL_AVX2 void chromaRowAvx2(const unsigned char* top, const unsigned char* bottom, unsigned char* u, unsigned char* v,
                           int count) {
    const __m256i uCoefficients = _mm256_setr_epi16(UB, UG, UR, 0, UB, UG, UR, 0, UB, UG, UR, 0, UB, UG, UR, 0);
    const __m256i vCoefficients = _mm256_setr_epi16(VB, VG, VR, 0, VB, VG, VR, 0, VB, VG, VR, 0, VB, VG, VR, 0);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        __m256i uColumns[4], vColumns[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 8 * x + 32 * k));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 8 * x + 32 * k));
            uColumns[k] = weightedColumns(a, b, uCoefficients);
            vColumns[k] = weightedColumns(a, b, vCoefficients);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x), chromaOfSixteen(uColumns));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x), chromaOfSixteen(vColumns));
    }
    chromaRowFrom(top, bottom, u, v, x, count);
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

void lumaRow(const unsigned char* bgra, unsigned char* luma, int count) {
#ifdef QL_AVX2
    if (hasAvx2) return lumaRowAvx2(bgra, luma, count);
#endif
    lumaRowFrom(bgra, luma, 0, count);
}

void chromaRow(const unsigned char* top, const unsigned char* bottom, unsigned char* u, unsigned char* v, int count) {
#ifdef QL_AVX2
    if (hasAvx2) return chromaRowAvx2(top, bottom, u, v, count);
#endif
    chromaRowFrom(top, bottom, u, v, 0, count);
}

}  // namespace

void FrameCapture::toYuv420(const Frame& frame, int width, int height, std::vector<unsigned char>& out) {
    const int w = width + width % 2, h = height + height % 2;
    const size_t lumaSize = static_cast<size_t>(w) * h, chromaSize = lumaSize / 4;
    out.resize(lumaSize + 2 * chromaSize);
    unsigned char* luma = out.data();
    unsigned char* u = luma + lumaSize;
    unsigned char* v = u + chromaSize;
    const size_t stride = static_cast<size_t>(width) * 4;
    // A padding row reads as black.
    const std::vector<unsigned char> black(stride, 0);
    for (int y = 0; y < h; y += 2) {
        // GL's rows go up from the bottom; the video's go down from the top.
        const unsigned char* top = y < height ? &frame.pixels[(height - 1 - y) * stride] : black.data();
        const unsigned char* bottom = y + 1 < height ? &frame.pixels[(height - 2 - y) * stride] : black.data();
        unsigned char* lumaTop = luma + static_cast<size_t>(y) * w;
        unsigned char* lumaBottom = lumaTop + w;
        unsigned char* uRow = u + static_cast<size_t>(y / 2) * (w / 2);
        unsigned char* vRow = v + static_cast<size_t>(y / 2) * (w / 2);
        lumaRow(top, lumaTop, width);
        lumaRow(bottom, lumaBottom, width);
        chromaRow(top, bottom, uRow, vRow, width / 2);
        if (width % 2 != 0) {
            // The last column beside a black padding pixel.
            unsigned char a[8] = {}, b[8] = {};
            std::memcpy(a, top + stride - 4, 4);
            std::memcpy(b, bottom + stride - 4, 4);
            lumaTop[width] = lumaBottom[width] = lumaOf(0, 0, 0);
            chromaRowFrom(a, b, uRow + width / 2, vRow + width / 2, 0, 1);
        }
    }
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
