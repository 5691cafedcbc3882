// The copy goes through DevIL's own buffer, which holds RGBA bytes after DevilImage::load; its
// reported size is checked so a short buffer can never be read past its end.
#include "util/image.h"

#include <IL/il.h>

#include <cstring>

namespace util {

Image::Image(const DevilImage& source) {
    ilBindImage(source.id());
    width_ = ilGetInteger(IL_IMAGE_WIDTH);
    height_ = ilGetInteger(IL_IMAGE_HEIGHT);
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (static_cast<std::size_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) < count * 4)
        throw DevilError("devIL : image " + std::to_string(source.id()) + " n'est pas en RGBA");
    pixels_.resize(count);
    if (count > 0) std::memcpy(pixels_.data(), source.data(), count * 4);
}

Image::Image(const std::string& filename) : Image(DevilImage(filename)) {}

std::uint8_t Image::channel(int x, int y, int index) const {
    const std::size_t offset = (static_cast<std::size_t>(y) * width_ + x) * 4 + index;
    return reinterpret_cast<const std::uint8_t*>(pixels_.data())[offset];
}

}  // namespace util
