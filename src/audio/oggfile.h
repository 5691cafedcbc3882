// An OGG Vorbis file opened with libvorbisfile through our own stdio callbacks. It only opens
// the stream and reports its format; OGGBuffer does the decoding.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

// libvorbisfile's types, complete in <vorbis/vorbisfile.h> for the code that calls into it.
struct OggVorbis_File;
struct vorbis_info;
struct vorbis_comment;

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

    OggVorbis_File* handle() { return vf_.get(); }
    int channels() const;
    long rate() const;
    const std::string& name() const { return filename_; }
    bool isOpen() const { return opened_; }

private:
    std::unique_ptr<OggVorbis_File> vf_;
    int section_ = 0;
    vorbis_info* info_ = nullptr;
    vorbis_comment* comment_ = nullptr;
    std::FILE* file_ = nullptr;
    std::string filename_;
    bool opened_ = false;
};

}  // namespace audio
