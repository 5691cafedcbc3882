// A 2D texture: the kind every effect samples and every off-screen target renders into, and
// loadTexture, which fills one from an image file.
#pragma once

#include <optional>
#include <string>

#include "gl/texture.h"

namespace util {
class DevilImage;
class Image;
}  // namespace util

namespace gl {

// How a picture becomes a texture (textureOf, loadTexture): its filters, its wrapping on both
// axes, and whether GLU builds its mipmaps. loadTexture(path, {.wrap = Wrap::REPEAT, .mipmaps = true}).
struct TextureOptions {
    // Unset: LINEAR_MIPMAP_LINEAR with mipmaps, LINEAR without (a mipmap filter on a texture
    // without mipmaps would leave it incomplete).
    std::optional<Filter> minFilter = std::nullopt;
    Filter magFilter = Filter::LINEAR;
    Wrap wrap = Wrap::CLAMP_TO_EDGE;
    bool mipmaps = false;
};

// What Texture2D::setImage specifies: level `level` at width x height from `data`, laid out in
// `format` with components of `type` (a null `data` allocates storage only); with
// `mipmaps`, every level instead, built from `data` by GLU.
// setImage({.width = 64, .height = 64, .type = Type::FLOAT, .data = texels}).
struct TextureImage {
    int level = 0;
    int width = 0;
    int height = 0;
    Format format = Format::RGBA;
    Type type = Type::UNSIGNED_BYTE;
    const void* data = nullptr;
    bool mipmaps = false;
};

// How Texture2D::setImage uploads a loaded picture.
struct PictureOptions {
    // Every level, built by GLU, rather than level 0 only.
    bool mipmaps = false;
};

class Texture2D : public Texture {
public:
    // Generates the name with nearest filtering and clamp-to-edge wrapping.
    explicit Texture2D(IFormat iformat);
    // An empty texture (no name; width and height 0) that needs no GL context: a member that
    // an effect's load() gives its texture by assignment (loadTexture, Texture2D(format)).
    Texture2D() : Texture(GL_TEXTURE_2D) {}
    Texture2D(Texture2D&&) noexcept = default;
    Texture2D& operator=(Texture2D&&) noexcept = default;

    // Specifies the level (or levels) `image` describes. Re-specifying level 0 at the size it
    // already has only replaces its contents, so per-frame uploads reuse the storage.
    void setImage(const TextureImage& image);
    void setSubImage(int level, int x, int y, int width, int height, Format format, Type type, const void* data);

    // Uploads a loaded picture as 8-bit RGBA at level 0 (and the levels below it with mipmaps).
    void setImage(const util::DevilImage& picture, const PictureOptions& options = {});
    void setImage(const util::Image& picture, const PictureOptions& options = {});
};

// An RGBA texture filled from a loaded picture with the filters and wrapping of `options`.
Texture2D textureOf(const util::DevilImage& picture, const TextureOptions& options = {});
// The same from the picture file `filename`. Throws util::DevilError when the file cannot be
// loaded.
Texture2D loadTexture(const std::string& filename, const TextureOptions& options = {});

}  // namespace gl
