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

void Texture2D::setImage(const TextureImage& p) {
    bind();
    if (p.mipmaps) {
        gluBuild2DMipmaps(getTarget(), static_cast<GLint>(toGL(iformat())), p.width, p.height, toGL(p.format),
                          toGL(p.type), p.data);
    } else if (p.level == 0 && p.width == width() && p.height == height() && p.width > 0 && p.height > 0) {
        // Only level 0 has the recorded size: a smaller level of the same size must not
        // overwrite it, and a texture never specified has no storage to update.
        glTexSubImage2D(getTarget(), 0, 0, 0, p.width, p.height, toGL(p.format), toGL(p.type), p.data);
    } else {
        glTexImage2D(getTarget(), p.level, static_cast<GLint>(toGL(iformat())), p.width, p.height, 0, toGL(p.format),
                     toGL(p.type), p.data);
    }
    if (p.mipmaps || p.level == 0) recordSize(p.width, p.height, 1);
}

void Texture2D::setSubImage(int level, int x, int y, int width, int height, Format format, Type type,
                            const void* data) {
    bind();
    glTexSubImage2D(getTarget(), level, x, y, width, height, toGL(format), toGL(type), data);
}

void Texture2D::setImage(const util::DevilImage& picture, const PictureOptions& options) {
    // DevilImage binds its DevIL name before each query.
    const int width = picture.width(), height = picture.height();
    if (options.mipmaps) {
        const std::vector<std::uint8_t> copy = withRowPastTheEnd(picture.data(), width, height);
        setImage({.width = width, .height = height, .data = copy.data(), .mipmaps = true});
    } else {
        setImage({.width = width, .height = height, .data = picture.data()});
    }
}

void Texture2D::setImage(const util::Image& picture, const PictureOptions& options) {
    const int width = picture.width(), height = picture.height();
    if (options.mipmaps) {
        const std::vector<std::uint8_t> copy =
            withRowPastTheEnd(reinterpret_cast<const std::uint8_t*>(picture.pixels().data()), width, height);
        setImage({.width = width, .height = height, .data = copy.data(), .mipmaps = true});
    } else {
        setImage({.width = width, .height = height, .data = picture.pixels().data()});
    }
}

Texture2D textureOf(const util::DevilImage& picture, const TextureOptions& options) {
    Texture2D texture(IFormat::RGBA);
    texture.setMinFilter(options.minFilter.value_or(options.mipmaps ? Filter::LINEAR_MIPMAP_LINEAR : Filter::LINEAR));
    texture.setMagFilter(options.magFilter);
    texture.setWrapS(options.wrap);
    texture.setWrapT(options.wrap);
    texture.setImage(picture, {.mipmaps = options.mipmaps});
    return texture;
}

Texture2D loadTexture(const std::string& filename, const TextureOptions& options) {
    return textureOf(util::DevilImage(filename), options);
}

}  // namespace gl
