// loadMusic: the file's kind, its format and then its samples, with every fault naming the file.
#include "audio/music.h"

#include <filesystem>

#include "audio/constants.h"
#include "audio/errors.h"
#include "audio/oggfile.h"

namespace audio {

std::unique_ptr<OGGBuffer> loadMusic(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored) && !std::filesystem::is_regular_file(path, ignored))
        throw AudioError(path + " is not a regular file");
    OGGFile file(path);
    try {
        file.open();
        if (file.rate() != SAMPLE_RATE || file.channels() < 1 || file.channels() > 2)
            throw AudioError(path + " is sampled at " + std::to_string(file.rate()) + " Hz with " +
                             std::to_string(file.channels()) + (file.channels() == 1 ? " channel" : " channels") +
                             "; music must be at " + std::to_string(SAMPLE_RATE) + " Hz, stereo or mono");
        return std::make_unique<OGGBuffer>(file);
    } catch (const util::Error& e) {
        // Vorbis's own messages do not say which file they are about.
        const std::string what = e.what();
        if (what.find(path) != std::string::npos) throw;
        throw AudioError(path + " : " + what);
    }
}

}  // namespace audio
