// A 2D texture: the kind every effect samples and every off-screen target renders into, and
// loadTexture, which fills one from an image file.
#pragma once

#include <string>

#include "gl/texture.h"

namespace util {
class DevilImage;
class Image;
}  // namespace util

namespace gl {

class Texture2D : public Texture {
public:
    // Generates the name with nearest filtering and clamp-to-edge wrapping.
    explicit Texture2D(IFormat iformat);
    // An empty texture (no name; width and height 0) that needs no GL context: a member that
    // an effect's load() gives its texture by assignment (loadTexture, Texture2D(format)).
    Texture2D() : Texture(GL_TEXTURE_2D) {}
    Texture2D(Texture2D&&) noexcept = default;
    Texture2D& operator=(Texture2D&&) noexcept = default;

    // Specifies level `level` (or every level, built from `data` by GLU, when `mipmaps` is
    // set). Re-specifying level 0 at the size it already has only replaces its contents, so
    // per-frame uploads reuse the storage. A null `data` allocates storage only.
    void setImage(int level, int width, int height, Format format, Type type, const void* data, bool mipmaps = false);
    void setSubImage(int level, int x, int y, int width, int height, Format format, Type type, const void* data);

    // Uploads a loaded picture as 8-bit RGBA at level 0.
    void setImage(const util::DevilImage& image, bool mipmaps);
    void setImage(const util::Image& image, bool mipmaps);
};

// Creates an RGBA texture with the given filters and wrapping on both axes and fills it from
// the picture file `filename`. Throws util::DevilError when the file cannot be loaded.
Texture2D loadTexture(const std::string& filename, Filter minFilter, Filter magFilter, Wrap wrap, bool mipmaps);

}  // namespace gl
