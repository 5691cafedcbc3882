// A 1D texture, for lookup tables along one axis; it records height and depth 1.
#pragma once

#include "gl/texture.h"

namespace gl {

class Texture1D : public Texture {
public:
    // Generates the name with nearest filtering and clamp-to-edge wrapping, like Texture2D.
    explicit Texture1D(IFormat iformat);
    Texture1D(Texture1D&&) noexcept = default;
    Texture1D& operator=(Texture1D&&) noexcept = default;

    void setImage(int level, int width, Format format, Type type, const void* data);
    void setSubImage(int level, int x, int width, Format format, Type type, const void* data);
};

}  // namespace gl
