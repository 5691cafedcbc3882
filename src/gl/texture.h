// The base of the texture wrappers: one OpenGL texture name, its target and the size of level 0,
// plus the fixed tables that turn the program's small enumerations into GL constants. Effects
// sample textures; framebuffers render into them.
#pragma once

#include <GL/glew.h>

#include "gl/handle.h"

namespace gl {

// Internal (GPU-side) format; the float formats need ARB_texture_float.
enum class IFormat { LUMINANCE, LUMINANCE16F, LUMINANCE32F, RGB, RGB16F, RGB32F, RGBA, RGBA16F, RGBA32F };
// Layout of client pixel data.
enum class Format { LUMINANCE, RGB, RGBA, BGR, BGRA, DEPTH };
// Component type of client pixel data.
enum class Type { UNSIGNED_BYTE, BYTE, UNSIGNED_SHORT, SHORT, UNSIGNED_INT, INT, FLOAT };
enum class Wrap { CLAMP, CLAMP_TO_EDGE, REPEAT, CLAMP_TO_BORDER, MIRRORED_REPEAT };
enum class Filter {
    NEAREST,
    LINEAR,
    NEAREST_MIPMAP_NEAREST,
    NEAREST_MIPMAP_LINEAR,
    LINEAR_MIPMAP_NEAREST,
    LINEAR_MIPMAP_LINEAR,
};

GLenum toGL(IFormat format);
GLenum toGL(Format format);
GLenum toGL(Type type);
GLenum toGL(Wrap wrap);
GLenum toGL(Filter filter);

// A texture as a program's texture unit or a framebuffer's attachment refers to it: its target
// and GL name. The name moves with the texture, so a reference taken before a move names the
// same texture after it; assigning a texture to the variable that held the referred one makes
// a new texture, which the reference does not follow. It keeps nothing alive: the texture must
// outlive it, or be replaced in it before it goes.
struct TextureRef {
    GLenum target = 0;
    GLuint name = 0;

    // False for the reference of nothing, the default.
    explicit operator bool() const { return target != 0; }
};

// Move-only owner of one texture name. Framebuffer attachments and shader programs refer to a
// texture by target and name (TextureRef), which its moves keep, so it may be moved (into a
// member, a vector) after being handed to them. Every operation binds the texture on the
// current texture unit first.
class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    GLuint getId() const { return name_.get(); }
    GLenum getTarget() const { return target_; }
    TextureRef ref() const { return {target_, name_.get()}; }
    IFormat iformat() const { return iformat_; }
    // Size of level 0 as last specified through setImage; 0 before the first one and after a
    // move, which leaves no name and so no storage.
    int width() const { return name_ ? width_ : 0; }
    int height() const { return name_ ? height_ : 0; }
    int depth() const { return name_ ? depth_ : 0; }

    void bind() const;

    // Reads level `level` into `pixels`, which must hold the whole level in `format`/`type`.
    void getImage(int level, Format format, Type type, void* pixels) const;

    void setMinFilter(Filter filter) { setParameter(GL_TEXTURE_MIN_FILTER, toGL(filter)); }
    void setMagFilter(Filter filter) { setParameter(GL_TEXTURE_MAG_FILTER, toGL(filter)); }
    void setWrapS(Wrap wrap) { setParameter(GL_TEXTURE_WRAP_S, toGL(wrap)); }
    void setWrapT(Wrap wrap) { setParameter(GL_TEXTURE_WRAP_T, toGL(wrap)); }

    // Counts every texture binding made through this class, so that a cache of bound texture
    // units (ShaderProgram::bindTextures) can tell that a unit may have changed under it.
    static unsigned bindingEpoch() { return bindingEpoch_; }

protected:
    // Generates the name with nearest filtering and clamp-to-edge wrapping on every axis.
    Texture(GLenum target, IFormat iformat);
    // Holds no name, so needs no GL context: a member to be given a texture once GL runs.
    explicit Texture(GLenum target) : target_(target), iformat_(IFormat::RGBA) {}
    Texture(Texture&&) noexcept = default;
    Texture& operator=(Texture&&) noexcept = default;

    void setParameter(GLenum name, GLenum value) const;
    void recordSize(int width, int height, int depth);

private:
    static void destroy(GLuint name) { glDeleteTextures(1, &name); }

    Handle<destroy> name_;
    GLenum target_;
    int width_ = 0;
    int height_ = 0;
    int depth_ = 0;
    IFormat iformat_;

    static inline unsigned bindingEpoch_ = 0;
};

}  // namespace gl
