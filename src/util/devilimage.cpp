// DevIL reports errors through a queue (ilGetError): it is emptied before each load so the
// first code read afterwards belongs to that load, and emptied again so nothing stale is left
// for the next one.
#include "util/devilimage.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace util {

namespace {

// The first queued error code, leaving the queue empty.
ILenum takeErrors() {
    const ILenum first = ilGetError();
    if (first != IL_NO_ERROR)
        while (ilGetError() != IL_NO_ERROR) {}
    return first;
}

std::string loadFailure(ILenum code, const std::string& filename) {
    switch (code) {
    case IL_COULD_NOT_OPEN_FILE: return "devIL : Impossible d'ouvrir " + filename;
    case IL_ILLEGAL_OPERATION: return "devIL : Operation non reconnue";
    case IL_INVALID_PARAM: return "Parametre invalide";
    case IL_INVALID_EXTENSION: return "devIL : format du fichier " + filename + " non reconnu";
    case IL_NO_ERROR: return "devIL : Impossible de charger " + filename;
    default:
        // Corrupt or truncated data: the decoder's own reason, so the failure is never silent.
        return "devIL : Impossible de charger " + filename + " (" + iluErrorString(code) + ")";
    }
}

// Whether every marker segment of a JPEG file, up to its scan, lies inside the file. DevIL's
// JPEG source skips a segment that runs past the end by asking for more data for ever: a file
// cut right after such a segment's length would hang the loading. Files that do not start
// like a JPEG pass; their decoder judges them.
bool jpegSegmentsFit(const std::string& filename) {
    std::ifstream in(filename, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t size = bytes.size();
    if (size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return true;
    std::size_t at = 2;
    while (at < size) {
        // As the decoder does: bytes before a marker are skipped, as are fill bytes 0xFF.
        if (bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < size && bytes[at] == 0xFF) ++at;
        if (at >= size) return true;
        const unsigned marker = bytes[at++];
        const bool standalone =
            marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7);
        if (standalone) continue;
        if (marker == 0xD9 || at + 2 > size) return true;
        const std::size_t length = static_cast<std::size_t>(bytes[at]) << 8 | bytes[at + 1];
        if (at + length > size) return false;
        if (marker == 0xDA) return true;  // the entropy-coded scan follows
        at += length;
    }
    return true;
}

}  // namespace

DevilState& DevilState::instance() {
    static DevilState state;
    return state;
}

DevilState::DevilState() {
    ilInit();
    iluInit();
}

DevilImage::DevilImage(const std::string& filename) {
    DevilState::instance();
    ilGenImages(1, &id_);
    try {
        load(filename);
    } catch (...) {
        ilDeleteImages(1, &id_);
        throw;
    }
}

DevilImage::~DevilImage() {
    if (id_ != 0) ilDeleteImages(1, &id_);
}

DevilImage::DevilImage(DevilImage&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

DevilImage& DevilImage::operator=(DevilImage&& other) noexcept {
    std::swap(id_, other.id_);
    return *this;
}

bool DevilImage::load(const std::string& filename) {
    bind();
    takeErrors();
    // A folder would fail to read with a message that does not name it, a device could be
    // read for ever; a missing file is left to DevIL's own message.
    std::error_code error;
    const auto status = std::filesystem::status(filename, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw DevilError("devIL : Impossible de charger " + filename + " (not a regular file)");
    if (!jpegSegmentsFit(filename))
        throw DevilError("devIL : Impossible de charger " + filename +
                         " (a JPEG segment runs past the end of the file)");
    if (!ilLoadImage(filename.c_str())) throw DevilError(loadFailure(takeErrors(), filename));
    // Every user reads 4 bytes per pixel: an unconverted image would be read past its end.
    if (!ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE)) {
        takeErrors();
        throw DevilError("devIL : Impossible de convertir " + filename + " en RGBA");
    }
    return true;
}

void DevilImage::bind() const { ilBindImage(id_); }

int DevilImage::width() const {
    bind();
    return ilGetInteger(IL_IMAGE_WIDTH);
}

int DevilImage::height() const {
    bind();
    return ilGetInteger(IL_IMAGE_HEIGHT);
}

const std::uint8_t* DevilImage::data() const {
    bind();
    return ilGetData();
}

}  // namespace util
