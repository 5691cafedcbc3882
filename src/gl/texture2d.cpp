// 2D textures, their uploads from pictures and loadTexture; see texture2d.h.
#include "gl/texture2d.h"

#include <GL/glu.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "util/devilimage.h"
#include "util/image.h"

namespace gl {
namespace {

// gluBuild2DMipmaps scales a picture whose sides are not powers of two with code that reads
// past its last row (ThreadSanitizer's allocator, which ends a large block at a page boundary,
// turns that into a crash): it is given a copy of the RGBA picture with the last row repeated
// once more, so that the read stays inside memory of ours and finds the edge's own colours.
std::vector<std::uint8_t> withRowPastTheEnd(const std::uint8_t* rgba, int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> copy(row * (static_cast<std::size_t>(height) + 1));
    if (row == 0 || height <= 0) return copy;
    std::memcpy(copy.data(), rgba, row * static_cast<std::size_t>(height));
    std::memcpy(copy.data() + row * static_cast<std::size_t>(height),
                rgba + row * (static_cast<std::size_t>(height) - 1), row);
    return copy;
}

}  // namespace

Texture2D::Texture2D(IFormat iformat) : Texture(GL_TEXTURE_2D, iformat) {}

void Texture2D::setImage(int level, int width, int height, Format format, Type type, const void* data, bool mipmaps) {
    bind();
    if (mipmaps) {
        gluBuild2DMipmaps(getTarget(), static_cast<GLint>(toGL(iformat())), width, height, toGL(format), toGL(type),
                          data);
    } else if (level == 0 && width == this->width() && height == this->height() && width > 0 && height > 0) {
        // Only level 0 has the recorded size: a smaller level of the same size must not
        // overwrite it, and a texture never specified has no storage to update.
        glTexSubImage2D(getTarget(), 0, 0, 0, width, height, toGL(format), toGL(type), data);
    } else {
        glTexImage2D(getTarget(), level, static_cast<GLint>(toGL(iformat())), width, height, 0, toGL(format),
                     toGL(type), data);
    }
    if (mipmaps || level == 0) recordSize(width, height, 1);
}

void Texture2D::setSubImage(int level, int x, int y, int width, int height, Format format, Type type,
                            const void* data) {
    bind();
    glTexSubImage2D(getTarget(), level, x, y, width, height, toGL(format), toGL(type), data);
}

void Texture2D::setImage(const util::DevilImage& image, bool mipmaps) {
    // DevilImage binds its DevIL name before each query.
    const int width = image.width(), height = image.height();
    if (mipmaps) {
        const std::vector<std::uint8_t> copy = withRowPastTheEnd(image.data(), width, height);
        setImage(0, width, height, Format::RGBA, Type::UNSIGNED_BYTE, copy.data(), true);
    } else {
        setImage(0, width, height, Format::RGBA, Type::UNSIGNED_BYTE, image.data(), false);
    }
}

void Texture2D::setImage(const util::Image& image, bool mipmaps) {
    const int width = image.width(), height = image.height();
    if (mipmaps) {
        const std::vector<std::uint8_t> copy =
            withRowPastTheEnd(reinterpret_cast<const std::uint8_t*>(image.pixels().data()), width, height);
        setImage(0, width, height, Format::RGBA, Type::UNSIGNED_BYTE, copy.data(), true);
    } else {
        setImage(0, width, height, Format::RGBA, Type::UNSIGNED_BYTE, image.pixels().data(), false);
    }
}

Texture2D loadTexture(const std::string& filename, Filter minFilter, Filter magFilter, Wrap wrap, bool mipmaps) {
    Texture2D texture(IFormat::RGBA);
    texture.setMinFilter(minFilter);
    texture.setMagFilter(magFilter);
    texture.setWrapS(wrap);
    texture.setWrapT(wrap);
    util::DevilImage image(filename);
    texture.setImage(image, mipmaps);
    return texture;
}

}  // namespace gl
