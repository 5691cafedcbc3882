// An OGG Vorbis file opened with libvorbisfile through our own stdio callbacks. It only opens
// the stream and reports its format; OGGBuffer does the decoding.
#pragma once

#include <cstdio>
#include <string>

#include <vorbis/vorbisfile.h>

namespace audio {

class OGGFile {
public:
    // Stores the name only; nothing is read until open().
    explicit OGGFile(std::string filename);
    ~OGGFile();

    OGGFile(const OGGFile&) = delete;
    OGGFile& operator=(const OGGFile&) = delete;

    // Opens the file and reads the Vorbis headers; a second call does nothing. Throws AudioError
    // when the file cannot be opened or holds no readable Vorbis stream; the object then stays
    // closed and holds no file.
    void open();
    // Releases the decoder state and the file. Safe to call twice.
    void close();

    OggVorbis_File* handle() { return &vf; }
    int channels() const;
    long rate() const;
    const std::string& name() const { return filename; }
    bool isOpen() const { return opened; }

private:
    OggVorbis_File vf{};
    int section = 0;
    vorbis_info* info = nullptr;
    vorbis_comment* comment = nullptr;
    std::FILE* file = nullptr;
    std::string filename;
    bool opened = false;
};

}  // namespace audio
