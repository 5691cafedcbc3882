// A 44100 Hz stereo WAV file written as it grows, 16-bit PCM or 32-bit float, in the canonical
// little-endian RIFF layout (with the "fact" chunk that float data requires). The sizes in the
// header are filled in when the file is closed. RIFF sizes are 32-bit: a write that would take
// the data past them is refused rather than leaving a header that lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace audio {

class WavWriter {
public:
    enum class Format { INT16, FLOAT32 };

    // Creates the file with a header for no data yet. Throws AudioError
    // "Unable to create NAME : reason". `name` is the file messages name, when `path` is a
    // temporary file that will take its place (util::OutputFile); by default `path`.
    WavWriter(std::string path, Format format, std::string name = "");
    // Closes a file still open, header included; errors are lost (close() is the checked way).
    ~WavWriter();
    WavWriter(WavWriter&&) noexcept = default;
    WavWriter& operator=(WavWriter&&) noexcept = default;

    // Appends frames of interleaved left/right samples in the file's format. Throws AudioError
    // "Unable to write NAME : reason" (or that the file would exceed 4 GB) and leaves the file
    // closed.
    void write(const std::int16_t* interleaved, std::size_t numFrames);
    void write(const float* interleaved, std::size_t numFrames);
    // Writes the final sizes into the header and closes the file; throws AudioError on failure.
    void close();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    Format format() const { return format_; }
    std::uint64_t framesWritten() const { return dataBytes_ / bytesPerFrame(); }
    // The header for dataBytes bytes of sample data; its size is the offset of the data.
    static std::vector<std::uint8_t> header(Format format, std::uint32_t dataBytes);

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::size_t bytesPerFrame() const { return format_ == Format::FLOAT32 ? 8 : 4; }
    void append(std::size_t numBytes);

    [[noreturn]] void fail(int error) const;

    std::string path_;
    std::string name_;
    Format format_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::uint64_t dataBytes_ = 0;
    std::vector<std::uint8_t> bytes_;  // the samples of one write, little-endian
};

}  // namespace audio
