// 3D textures; see texture3d.h.
#include "gl/texture3d.h"

namespace gl {

// Uploads whole levels or boxes of a 3D texture, binding it first and taking the GPU format from
// the one fixed at construction.
Texture3D::Texture3D(IFormat iformat) : Texture(GL_TEXTURE_3D, iformat) {}

void Texture3D::setImage(int level, int width, int height, int depth, Format format, Type type, const void* data) {
    bind();
    glTexImage3D(getTarget(), level, static_cast<GLint>(toGL(iformat())), width, height, depth, 0, toGL(format),
                 toGL(type), data);
    // Other levels leave the size alone, so depth() keeps counting the slices of level 0.
    if (level == 0) recordSize(width, height, depth);
}

void Texture3D::setSubImage(int level, int x, int y, int z, int width, int height, int depth, Format format, Type type,
                            const void* data) {
    bind();
    glTexSubImage3D(getTarget(), level, x, y, z, width, height, depth, toGL(format), toGL(type), data);
}

}  // namespace gl
