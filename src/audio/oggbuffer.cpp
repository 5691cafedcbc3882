// Decodes with ov_read into a 4096-byte scratch buffer and appends to memory. A chained file
// contributes only its first logical stream; a decoding error keeps what was decoded before it.
#include "audio/oggbuffer.h"

#include <bit>
#include <cstdio>

#include "audio/oggfile.h"

namespace audio {

OGGBuffer::OGGBuffer(OGGFile& file) {
    load(file);
}

void OGGBuffer::load(OGGFile& file) {
    constexpr int scratchBytes = 4096;
    alignas(std::int16_t) char scratch[scratchBytes];
    file.open();
    channels = file.channels();
    OggVorbis_File* vf = file.handle();
    // Reserving the whole stream up front avoids repeated copies of tens of megabytes.
    const ogg_int64_t totalFrames = ov_pcm_total(vf, 0);
    if (totalFrames > 0) {
        pcm.reserve(static_cast<std::size_t>(totalFrames) * static_cast<std::size_t>(channels));
    }
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    for (;;) {
        int stream = 0;
        const long n = ov_read(vf, scratch, scratchBytes, bigEndian, 2, 1, &stream);
        if (n == 0 || stream != 0) {
            break;
        }
        if (n < 0) {
            std::printf("error decoding OGG = %ld\n", n);
            std::fflush(stdout);
            break;
        }
        const auto* samples = reinterpret_cast<const std::int16_t*>(scratch);
        pcm.insert(pcm.end(), samples, samples + n / 2);
    }
    file.close();
}

}  // namespace audio
