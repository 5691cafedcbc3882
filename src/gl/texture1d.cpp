// 1D textures; see texture1d.h.
#include "gl/texture1d.h"

namespace gl {

// Uploads whole levels or ranges of a 1D texture, binding it first and translating the
// enumerations through the toGL tables.
Texture1D::Texture1D(IFormat iformat) : Texture(GL_TEXTURE_1D, iformat) {}

void Texture1D::setImage(int level, int width, Format format, Type type, const void* data) {
    bind();
    glTexImage1D(getTarget(), level, static_cast<GLint>(toGL(iformat())), width, 0, toGL(format), toGL(type), data);
    // Smaller mipmap levels must not replace the recorded base size.
    if (level == 0) recordSize(width, 1, 1);
}

void Texture1D::setSubImage(int level, int x, int width, Format format, Type type, const void* data) {
    bind();
    glTexSubImage1D(getTarget(), level, x, width, toGL(format), toGL(type), data);
}

}  // namespace gl
