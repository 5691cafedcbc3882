// Decodes with ov_read into a 4096-byte scratch buffer and appends to memory. A chained file
// contributes only its first logical stream, whatever its channel count. A hole in the data (a lost or damaged page) is
// skipped; any other decoding error keeps what was decoded before it.
#include "audio/oggbuffer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <new>
#include <string>
#include <sys/stat.h>

#include <vorbis/vorbisfile.h>

#include "audio/constants.h"
#include "audio/errors.h"
#include "audio/oggfile.h"

namespace audio {

namespace {

// Vorbis needs well over one bit per sample frame even for silence, so no honest file decodes
// to more than this many samples per byte of its own; a length claimed beyond it is not
// reserved up front (the decoding still goes on for as long as there is data).
constexpr std::size_t MAX_SAMPLES_PER_BYTE = 64;

std::size_t fileBytes(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

}  // namespace

OGGBuffer::OGGBuffer(OGGFile& file) {
    try {
        load(file);
    } catch (const std::bad_alloc&) {
        file.close();
        throw AudioError(file.name() + " : not enough memory to decode it");
    }
}

void OGGBuffer::load(OGGFile& file) {
    constexpr int SCRATCH_BYTES = 4096;
    alignas(std::int16_t) char scratch[SCRATCH_BYTES];
    file.open();
    channels_ = file.channels();
    OggVorbis_File* vf = file.handle();
    // The last page's position claims the length. Reserving it up front avoids repeated copies
    // of tens of megabytes, but only as far as the file's size makes it believable.
    const ogg_int64_t claimed = ov_pcm_total(vf, 0);
    claimedFrames_ = claimed > 0 ? static_cast<std::size_t>(claimed) : 0;
    if (claimedFrames_ > 0 && channels_ > 0) {
        const std::size_t believable = fileBytes(file.name()) * MAX_SAMPLES_PER_BYTE;
        pcm_.reserve(std::min(claimedFrames_, believable / static_cast<std::size_t>(channels_)) *
                     static_cast<std::size_t>(channels_));
    }
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    // Opening a chained file, libvorbisfile may leave its decoder past a short first link (or a
    // mono one at a low rate), so that the first read already comes from the second link and
    // nothing of the first would be kept: decoding starts from the first link's first sample.
    if (ov_seekable(vf) != 0 && ov_streams(vf) > 1) ov_pcm_seek(vf, 0);
    for (;;) {
        int stream = 0;
        const long n = ov_read(vf, scratch, SCRATCH_BYTES, bigEndian, 2, 1, &stream);
        if (n == 0 || stream != 0) {
            break;
        }
        if (n == OV_HOLE) {
            continue;
        }
        if (n < 0) {
            std::printf("error decoding OGG = %ld\n", n);
            std::fflush(stdout);
            break;
        }
        const auto* samples = reinterpret_cast<const std::int16_t*>(scratch);
        pcm_.insert(pcm_.end(), samples, samples + n / 2);
    }
    file.close();
    const long rate = file.rate() > 0 ? file.rate() : SAMPLE_RATE;
    if (frames() < claimedFrames_) {
        std::fprintf(stderr, "Warning: %s is damaged or cut short: its music stops at %.2f s, not at %.2f s\n",
                     file.name().c_str(), static_cast<double>(frames()) / rate,
                     static_cast<double>(claimedFrames_) / rate);
    }
}

}  // namespace audio
