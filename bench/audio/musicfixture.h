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
    Music()
        : file_(support::makeOgg(dir_.path("music.ogg"), 2, 125.0, "pinknoise square 55-880 tremolo 4 80 vol 0.5")) {}

    const std::string& path() const { return file_; }

    const audio::OGGBuffer& buffer() {
        if (!decoded_) {
            audio::OGGFile ogg(file_);
            decoded_ = std::make_unique<audio::OGGBuffer>(ogg);
        }
        return *decoded_;
    }

private:
    support::TempDir dir_;
    std::string file_;
    std::unique_ptr<audio::OGGBuffer> decoded_;
};

inline Music& music() {
    static Music instance;
    return instance;
}

}  // namespace support
