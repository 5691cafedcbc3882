// A 3D texture (OpenGL 1.2), whose slices a framebuffer can render into one layer at a time.
#pragma once

#include "gl/texture.h"

namespace gl {

class Texture3D : public Texture {
public:
    // Generates the name with nearest filtering and clamp-to-edge wrapping, like Texture2D.
    explicit Texture3D(IFormat iformat);
    Texture3D(Texture3D&&) noexcept = default;
    Texture3D& operator=(Texture3D&&) noexcept = default;

    void setImage(int level, int width, int height, int depth, Format format, Type type, const void* data);
    void setSubImage(int level, int x, int y, int z, int width, int height, int depth, Format format, Type type,
                     const void* data);
};

}  // namespace gl
