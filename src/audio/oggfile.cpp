// Opening an OGG Vorbis stream through stdio callbacks, with libvorbisfile's failure codes turned
// into AudioError messages a user can act on.
#include "audio/oggfile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <vorbis/vorbisfile.h>

#include "audio/errors.h"

namespace audio {

namespace {

size_t readCallback(void* ptr, size_t size, size_t count, void* source) {
    return std::fread(ptr, size, count, static_cast<std::FILE*>(source));
}

// fseeko/ftello keep the full 64-bit offset that the library hands over.
int seekCallback(void* source, ogg_int64_t offset, int whence) {
    return fseeko(static_cast<std::FILE*>(source), static_cast<off_t>(offset), whence);
}

int closeCallback(void* source) { return std::fclose(static_cast<std::FILE*>(source)); }

long tellCallback(void* source) { return static_cast<long>(ftello(static_cast<std::FILE*>(source))); }

std::string openFailureMessage(int code) {
    switch (code) {
    case OV_EREAD: return "A read from media returned an error";
    case OV_ENOTVORBIS: return "Bitstream does not contain any Vorbis data";
    case OV_EVERSION: return "Vorbis version mismatch";
    case OV_EBADHEADER: return "Invalid Vorbis bitstream header";
    case OV_EFAULT: return "Vorbis Internal Error";
    default: return "Unable to open Vorbis stream (error " + std::to_string(code) + ")";
    }
}

}  // namespace

OGGFile::OGGFile(std::string filename) : vf_(std::make_unique<OggVorbis_File>()), filename_(std::move(filename)) {}

OGGFile::~OGGFile() { close(); }

void OGGFile::open() {
    if (opened_) {
        return;
    }
    file_ = std::fopen(filename_.c_str(), "rb");
    if (file_ == nullptr) {
        throw AudioError("Unable to open " + filename_ + " : " + std::strerror(errno));
    }
    const ov_callbacks callbacks = {readCallback, seekCallback, closeCallback, tellCallback};
    const int result = ov_open_callbacks(file_, vf_.get(), nullptr, 0, callbacks);
    if (result < 0) {
        // On failure the library has already cleared vf but leaves the file to us.
        std::fclose(file_);
        file_ = nullptr;
        throw AudioError(openFailureMessage(result));
    }
    opened_ = true;
    section_ = 0;
    info_ = ov_info(vf_.get(), -1);
    comment_ = ov_comment(vf_.get(), -1);
}

void OGGFile::close() {
    if (!opened_) {
        return;
    }
    ov_clear(vf_.get());  // closes the file through closeCallback
    file_ = nullptr;
    info_ = nullptr;
    comment_ = nullptr;
    opened_ = false;
}

int OGGFile::channels() const { return info_ != nullptr ? info_->channels : 0; }

long OGGFile::rate() const { return info_ != nullptr ? info_->rate : 0; }

}  // namespace audio
