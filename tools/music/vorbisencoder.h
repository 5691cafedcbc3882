// Encodes float stereo PCM at 44100 Hz to an Ogg Vorbis file with libvorbisenc. Everything that
// could vary between runs is fixed (stream serial number, VBR quality, comment tags, chunking),
// so the same samples always give the same bytes with the same libvorbis.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace music {

struct VorbisSettings {
    float quality = 0.4f;                                   // libvorbis VBR quality, -0.1 .. 1.0
    std::uint32_t serial = 0x716c3031;                      // "ql01"
    std::vector<std::pair<std::string, std::string>> tags;  // TITLE, ARTIST, ...
};

// The Ogg Vorbis file of `left` and `right` (equal lengths, samples in -1..1), in memory: a
// few megabytes for the soundtrack, written whole by the caller. Throws std::runtime_error when
// the encoder refuses the settings.
std::string encodeVorbis(const std::vector<float>& left, const std::vector<float>& right,
                         const VorbisSettings& settings);

}  // namespace music
