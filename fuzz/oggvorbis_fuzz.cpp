// Any bytes as a music file: opening either fails with an AudioError or gives a stream whose
// decoding ends, holds whole frames, and plays through the player without reading past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/audiodata.h"
#include "audio/errors.h"
#include "audio/modules/oggplayer.h"
#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "scratchfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzz::scratchFile(data, size, ".ogg");
    audio::OGGFile ogg(file);
    try {
        audio::OGGBuffer buffer(ogg);
        if (buffer.getChannels() > 0 && buffer.sampleCount() % static_cast<std::size_t>(buffer.getChannels()) != 0)
            std::abort();
        if (buffer.getChannels() > 0) {
            audio::modules::OGGPlayer player(buffer);
            // A few blocks, and the end of the music after a skip past it.
            for (std::int32_t t = 0; t < 4; ++t) player.processBlock(t);
            player.skip(1e9);
            player.processBlock(4);
        }
    } catch (const audio::AudioError&) {}
    return 0;
}
