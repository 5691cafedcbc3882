// Device-free rendering. The 16-bit path shares toDeviceSample with SDLRenderer, so offline
// output is bit-identical to what the device plays. WAV files are written little-endian with the
// canonical RIFF layout (a "fact" chunk for float data, as the format requires).
#include "audio/offlinerenderer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "audio/constants.h"
#include "audio/errors.h"
#include "audio/sdlrenderer.h"

namespace audio {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

std::vector<std::uint8_t> wavHeader(OfflineRenderer::SampleFormat format, std::uint32_t dataBytes) {
    const bool isFloat = format == OfflineRenderer::SampleFormat::FLOAT32;
    const std::uint16_t bytesPerSample = isFloat ? 4 : 2;
    const std::uint16_t blockAlign = 2 * bytesPerSample;
    std::vector<std::uint8_t> h;
    h.reserve(64);
    putTag(h, "RIFF");
    put32(h, 0);  // patched below
    putTag(h, "WAVE");
    putTag(h, "fmt ");
    put32(h, isFloat ? 18 : 16);
    put16(h, isFloat ? 3 : 1);  // IEEE float or integer PCM
    put16(h, 2);
    put32(h, SAMPLE_RATE);
    put32(h, SAMPLE_RATE * blockAlign);
    put16(h, blockAlign);
    put16(h, 8 * bytesPerSample);
    if (isFloat) {
        put16(h, 0);  // no extension
        putTag(h, "fact");
        put32(h, 4);
        put32(h, dataBytes / blockAlign);
    }
    putTag(h, "data");
    put32(h, dataBytes);
    const auto riffSize = static_cast<std::uint32_t>(h.size() - 8 + dataBytes);
    for (int b = 0; b < 4; ++b) h[4 + b] = static_cast<std::uint8_t>(riffSize >> (8 * b));
    return h;
}

}  // namespace

struct OfflineRenderer::Recording {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string path;
    SampleFormat format;
    std::uint64_t dataBytes = 0;
    std::vector<std::uint8_t> pending;  // bytes of the current render call
};

OfflineRenderer::OfflineRenderer() : dac_(std::make_unique<modules::DAC>()), used(BLOCK_SIZE) {}

OfflineRenderer::~OfflineRenderer() {
    if (recording != nullptr) {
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
        if (used == BLOCK_SIZE) {
            dac_->tick();
            used = 0;
        }
        const std::size_t count = std::min<std::size_t>(BLOCK_SIZE - used, numFrames - done);
        const float* left = dac_->leftBlock() + used;
        const float* right = dac_->rightBlock() + used;
        emit(left, right, count, done);
        if (recording != nullptr) {
            record(left, right, count);
        }
        used += count;
        done += count;
    }
    frames += static_cast<std::int64_t>(numFrames);
    flushRecording();
}

void OfflineRenderer::render(std::int16_t* interleaved, std::size_t numFrames) {
    pull(numFrames, [interleaved](const float* left, const float* right, std::size_t count, std::size_t offset) {
        std::int16_t* out = interleaved + 2 * offset;
        for (std::size_t i = 0; i < count; ++i) {
            *out++ = toDeviceSample(left[i]);
            *out++ = toDeviceSample(right[i]);
        }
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

double OfflineRenderer::secondsRendered() const { return static_cast<double>(frames) / SAMPLE_RATE_D; }

void OfflineRenderer::startRecording(const std::string& path, SampleFormat format) {
    if (recording != nullptr) {
        stopRecording();
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (file == nullptr) {
        throw AudioError("Unable to create " + path + " : " + std::strerror(errno));
    }
    const auto header = wavHeader(format, 0);
    if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) {
        throw AudioError("Unable to write " + path);
    }
    auto next = std::make_unique<Recording>();
    next->file = std::move(file);
    next->path = path;
    next->format = format;
    recording = std::move(next);
}

void OfflineRenderer::record(const float* left, const float* right, std::size_t count) {
    auto& bytes = recording->pending;
    for (std::size_t i = 0; i < count; ++i) {
        for (float x : {left[i], right[i]}) {
            if (recording->format == SampleFormat::INT16) {
                put16(bytes, static_cast<std::uint16_t>(toDeviceSample(x)));
            } else {
                put32(bytes, std::bit_cast<std::uint32_t>(x));
            }
        }
    }
}

void OfflineRenderer::flushRecording() {
    if (recording == nullptr || recording->pending.empty()) {
        return;
    }
    auto& r = *recording;
    // The RIFF sizes are 32-bit; stop before the header would lie about the data.
    constexpr std::uint64_t maxDataBytes = std::numeric_limits<std::uint32_t>::max() - 64;
    const bool fits = r.dataBytes + r.pending.size() <= maxDataBytes;
    const bool written = fits && std::fwrite(r.pending.data(), 1, r.pending.size(), r.file.get()) == r.pending.size();
    const std::size_t attempted = r.pending.size();
    r.pending.clear();
    if (!written) {
        const std::string path = r.path;
        recording.reset();
        throw AudioError(fits ? "Unable to write " + path : "WAV file " + path + " would exceed 4 GB");
    }
    r.dataBytes += attempted;
}

void OfflineRenderer::stopRecording() {
    if (recording == nullptr) {
        return;
    }
    std::unique_ptr<Recording> r = std::move(recording);
    const auto header = wavHeader(r->format, static_cast<std::uint32_t>(r->dataBytes));
    std::FILE* file = r->file.get();
    const bool ok = std::fseek(file, 0, SEEK_SET) == 0 &&
                    std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                    std::fclose(r->file.release()) == 0;
    if (!ok) {
        throw AudioError("Unable to write " + r->path);
    }
}

void OfflineRenderer::renderToWav(const std::string& path, std::size_t numFrames, SampleFormat format) {
    startRecording(path, format);
    // Render in bounded chunks so that long files need little memory.
    constexpr std::size_t chunkFrames = 16384;
    std::vector<std::int16_t> scratch(2 * chunkFrames);
    for (std::size_t done = 0; done < numFrames; done += chunkFrames) {
        render(scratch.data(), std::min(chunkFrames, numFrames - done));
    }
    stopRecording();
}

}  // namespace audio
