// WavWriter: samples are serialised byte by byte, so the file is little-endian on any machine.
#include "audio/wavwriter.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "audio/constants.h"
#include "audio/errors.h"

namespace audio {

namespace {

// Low byte first, whatever the machine's own order; the caller must provide two bytes at out.
void put16(std::uint8_t* out, std::uint16_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* out, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) out[b] = static_cast<std::uint8_t>(v >> (8 * b));
}

// Grows the vector first and takes the address afterwards, since resize may move the storage.
void push16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.resize(out.size() + 2);
    put16(&out[out.size() - 2], v);
}

void push32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.resize(out.size() + 4);
    put32(&out[out.size() - 4], v);
}

// Copies exactly four characters, without the terminating zero.
void pushTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Room left for the header under the 32-bit RIFF size.
constexpr std::uint64_t MAX_DATA_BYTES = std::numeric_limits<std::uint32_t>::max() - 64;

}  // namespace

// The length depends on the format alone: 44 bytes for INT16, 58 for FLOAT32, whose fmt chunk is
// two bytes longer and is followed by a 12-byte fact chunk. close() relies on this to overwrite
// the first header in place.
std::vector<std::uint8_t> WavWriter::header(Format format, std::uint32_t dataBytes) {
    const bool isFloat = format == Format::FLOAT32;
    const std::uint16_t bytesPerSample = isFloat ? 4 : 2;
    const std::uint16_t blockAlign = 2 * bytesPerSample;
    std::vector<std::uint8_t> h;
    h.reserve(64);
    pushTag(h, "RIFF");
    push32(h, 0);  // patched below, once the size is known
    pushTag(h, "WAVE");
    pushTag(h, "fmt ");
    push32(h, isFloat ? 18 : 16);
    push16(h, isFloat ? 3 : 1);  // IEEE float or integer PCM
    push16(h, 2);
    push32(h, SAMPLE_RATE);
    push32(h, SAMPLE_RATE * blockAlign);
    push16(h, blockAlign);
    push16(h, 8 * bytesPerSample);
    if (isFloat) {
        push16(h, 0);  // no extension
        pushTag(h, "fact");
        push32(h, 4);
        // Frames, not single samples: 800 data bytes at 8 bytes a frame give 100.
        push32(h, dataBytes / blockAlign);
    }
    pushTag(h, "data");
    push32(h, dataBytes);
    // The RIFF size leaves out the tag and the size field itself: 400 bytes of INT16 data give 44
    // - 8 + 400 = 436.
    put32(&h[4], static_cast<std::uint32_t>(h.size() - 8 + dataBytes));
    return h;
}

// name_ may copy path_ here because path_ is declared first and so is already initialised.
WavWriter::WavWriter(std::string path, Format format, std::string name)
    : path_(std::move(path)), name_(name.empty() ? path_ : std::move(name)), format_(format) {
    file_.reset(std::fopen(path_.c_str(), "wb"));
    if (!file_) throw AudioError("Unable to create " + name_ + " : " + std::strerror(errno));
    const auto h = header(format_, 0);
    errno = 0;
    if (std::fwrite(h.data(), 1, h.size(), file_.get()) != h.size()) {
        file_.reset();
        fail(errno);
    }
}

// An error of 0 is reported as EIO, so the message still gives a reason when the library set no
// errno.
void WavWriter::fail(int error) const {
    throw AudioError("Unable to write " + name_ + " : " + std::strerror(error != 0 ? error : EIO));
}

WavWriter::~WavWriter() {
    if (!file_) return;
    try {
        close();
    } catch (const AudioError&) {
        // Nothing to report to from a destructor; close() is the checked way out.
    }
}

// An empty write returns before the format and open-file checks, so it never throws.
void WavWriter::write(const std::int16_t* interleaved, std::size_t numFrames) {
    if (numFrames == 0) return;
    if (format_ != Format::INT16) throw AudioError("16-bit samples written to the float WAV file " + name_);
    bytes_.resize(numFrames * 4);
    for (std::size_t i = 0; i < 2 * numFrames; ++i) put16(&bytes_[2 * i], static_cast<std::uint16_t>(interleaved[i]));
    append(bytes_.size());
}

void WavWriter::write(const float* interleaved, std::size_t numFrames) {
    if (numFrames == 0) return;
    if (format_ != Format::FLOAT32) throw AudioError("Float samples written to the 16-bit WAV file " + name_);
    bytes_.resize(numFrames * 8);
    // Keeps the float's bit pattern: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
    for (std::size_t i = 0; i < 2 * numFrames; ++i) put32(&bytes_[4 * i], std::bit_cast<std::uint32_t>(interleaved[i]));
    append(bytes_.size());
}

void WavWriter::append(std::size_t numBytes) {
    if (!file_) throw AudioError("Unable to write " + name_ + " : the file is closed");
    // Tested before anything is written, in 64 bits so the sum does not wrap. It also keeps the
    // narrowing cast in close() lossless.
    if (dataBytes_ + numBytes > MAX_DATA_BYTES) {
        file_.reset();
        throw AudioError("WAV file " + name_ + " would exceed 4 GB");
    }
    errno = 0;
    if (std::fwrite(bytes_.data(), 1, numBytes, file_.get()) != numBytes) {
        // Saved first, because closing the file can change errno.
        const int error = errno;
        file_.reset();
        fail(error);
    }
    dataBytes_ += numBytes;
}

void WavWriter::close() {
    if (!file_) return;
    const auto h = header(format_, static_cast<std::uint32_t>(dataBytes_));
    // Released from file_ so that the result of fclose can be checked, which the deleter ignores,
    // and so that the writer counts as closed even if fail() throws.
    std::FILE* file = file_.release();
    // A buffered write that failed shows in the flush before the seek, or in the close.
    errno = 0;
    int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    if (error == 0 && std::fflush(file) != 0) error = errno;
    if (error == 0 && (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file) != h.size()))
        error = errno;
    // Runs after earlier errors too, so the handle is not leaked; the first error is the one
    // reported.
    if (std::fclose(file) != 0 && error == 0) error = errno;
    if (error != 0) fail(error);
}

}  // namespace audio
