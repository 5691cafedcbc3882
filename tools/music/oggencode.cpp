// oggencode: encodes a stereo 44100 Hz WAV render to Ogg Vorbis with fixed settings (serial
// number, quality, tags), so the same render always gives the same file. A render that reaches
// full scale is refused: it would clip in the 16-bit device output.
//
// Usage: oggencode [-q QUALITY] [-title TEXT] [-artist TEXT] IN.wav OUT.ogg
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "audio/constants.h"
#include "util/outputfile.h"
#include "vorbisencoder.h"
#include "wavfile.h"

namespace {

const char* const USAGE = "usage: oggencode [-q QUALITY] [-title TEXT] [-artist TEXT] IN.wav OUT.ogg\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "oggencode: %s\n%s", message.c_str(), USAGE);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    music::VorbisSettings settings;
    std::string title, artist, in, out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "-q" || arg == "-title" || arg == "-artist") && i + 1 >= argc)
            return usageError(arg + " needs a value");
        if (arg == "-q") {
            char* end = nullptr;
            settings.quality = std::strtof(argv[++i], &end);
            if (*end != '\0' || !(settings.quality >= -0.1f && settings.quality <= 1.0f))
                return usageError(std::string("-q ") + argv[i] + ": expected a quality in -0.1..1");
        } else if (arg == "-title") {
            title = argv[++i];
        } else if (arg == "-artist") {
            artist = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else if (in.empty()) {
            in = arg;
        } else if (out.empty()) {
            out = arg;
        } else {
            return usageError("too many files");
        }
    }
    if (out.empty()) return usageError("needs an input and an output file");
    if (!title.empty()) settings.tags.emplace_back("TITLE", title);
    if (!artist.empty()) settings.tags.emplace_back("ARTIST", artist);

    try {
        const music::StereoSamples pcm = music::readWav(in);
        for (std::size_t i = 0; i < pcm.left.size(); ++i) {
            const float peak = std::max(std::fabs(pcm.left[i]), std::fabs(pcm.right[i]));
            if (!(peak < 1.0f)) {
                std::fprintf(stderr, "oggencode: %s reaches full scale (%.3f) at %.3f s\n", in.c_str(), peak,
                             i / audio::SAMPLE_RATE_D);
                return 1;
            }
        }
        util::writeOutputFile(out, music::encodeVorbis(pcm.left, pcm.right, settings), {in});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "oggencode: %s\n", e.what());
        return 1;
    }
    return 0;
}
