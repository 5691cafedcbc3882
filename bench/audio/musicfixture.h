// The benchmark music: 125 s of stereo OGG Vorbis (a little longer than the demo) made once per
// run with sox and oggenc, decoded on first use.
#pragma once

#include <memory>
#include <string>

#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "support/oggfixture.h"

namespace support {

class Music {
public:
    Music() : file(support::makeOgg(dir.path("music.ogg"), 2, 125.0,
                                    "pinknoise square 55-880 tremolo 4 80 vol 0.5")) {}

    const std::string& path() const { return file; }

    const audio::OGGBuffer& buffer() {
        if (!decoded) {
            audio::OGGFile ogg(file);
            decoded = std::make_unique<audio::OGGBuffer>(ogg);
        }
        return *decoded;
    }

private:
    support::TempDir dir;
    std::string file;
    std::unique_ptr<audio::OGGBuffer> decoded;
};

inline Music& music() {
    static Music instance;
    return instance;
}

}  // namespace support
