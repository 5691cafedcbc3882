// The enumeration tables and the texture base's name handling; see texture.h.
#include "gl/texture.h"

namespace gl {

namespace {

// Turns the small enumerations into GL constants by position and keeps one texture name's binding,
// parameters and recorded size. The constructor and the public setters go through setParameter,
// which, like getImage, calls bind first, so each leaves this texture bound on the current unit
// and advances the shared bindingEpoch_. Subclasses bind the same way before uploading, then pass
// the level 0 size to recordSize.
constexpr GLenum IFORMATS[] = {
    GL_LUMINANCE, GL_LUMINANCE16F_ARB, GL_LUMINANCE32F_ARB, GL_RGB, GL_RGB16F_ARB, GL_RGB32F_ARB,
    GL_RGBA,      GL_RGBA16F_ARB,      GL_RGBA32F_ARB,
};
constexpr GLenum FORMATS[] = {GL_LUMINANCE, GL_RGB, GL_RGBA, GL_BGR, GL_BGRA, GL_DEPTH_COMPONENT};
constexpr GLenum TYPES[] = {GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_SHORT, GL_SHORT, GL_UNSIGNED_INT, GL_INT, GL_FLOAT};
constexpr GLenum WRAPS[] = {GL_CLAMP, GL_CLAMP_TO_EDGE, GL_REPEAT, GL_CLAMP_TO_BORDER, GL_MIRRORED_REPEAT};
constexpr GLenum FILTERS[] = {GL_NEAREST,
                              GL_LINEAR,
                              GL_NEAREST_MIPMAP_NEAREST,
                              GL_NEAREST_MIPMAP_LINEAR,
                              GL_LINEAR_MIPMAP_NEAREST,
                              GL_LINEAR_MIPMAP_LINEAR};

}  // namespace

// The ordinal is the index, with no range check, so a table and its enumeration must be reordered
// together: IFormat::RGB16F is 4 and picks GL_RGB16F_ARB.
GLenum toGL(IFormat format) { return IFORMATS[static_cast<int>(format)]; }
GLenum toGL(Format format) { return FORMATS[static_cast<int>(format)]; }
GLenum toGL(Type type) { return TYPES[static_cast<int>(type)]; }
GLenum toGL(Wrap wrap) { return WRAPS[static_cast<int>(wrap)]; }
GLenum toGL(Filter filter) { return FILTERS[static_cast<int>(filter)]; }

Texture::Texture(GLenum target, IFormat iformat)
    : name_(generateName(glGenTextures)), target_(target), iformat_(iformat) {
    // GL's own defaults (mipmapped minification, repeat) would leave a texture without mipmaps
    // incomplete and make render targets bleed at their edges.
    setMinFilter(Filter::NEAREST);
    setMagFilter(Filter::NEAREST);
    setWrapS(Wrap::CLAMP_TO_EDGE);
    if (target != GL_TEXTURE_1D) setWrapT(Wrap::CLAMP_TO_EDGE);
    // Only 3D textures have an R axis, and with no setter for it the parameter is set directly.
    if (target == GL_TEXTURE_3D) setParameter(GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

// The count rises even when this texture was already bound.
void Texture::bind() const {
    glBindTexture(target_, name_.get());
    ++bindingEpoch_;
}

void Texture::getImage(int level, Format format, Type type, void* pixels) const {
    bind();
    glGetTexImage(target_, level, toGL(format), toGL(type), pixels);
}

void Texture::setParameter(GLenum name, GLenum value) const {
    bind();
    glTexParameteri(target_, name, static_cast<GLint>(value));
}

// Bookkeeping only: no GL call is made.
void Texture::recordSize(int width, int height, int depth) {
    width_ = width;
    height_ = height;
    depth_ = depth;
}

}  // namespace gl
