// A renderbuffer object (EXT_framebuffer_object): storage that a framebuffer can render into
// but that cannot be sampled, typically a depth buffer beside a colour texture.
//
// The rule of the cache: renderbuffers are bound through this class only. Code that calls
// glBindRenderbufferEXT itself must call RenderBuffer::forgetBinding() before the next bind().
// Debug builds ask GL whenever the cache skips a call and abort when the two disagree.
#pragma once

#include <GL/glew.h>

#include <optional>

#include "gl/handle.h"

namespace gl {

class RenderBuffer {
public:
    // Internal formats, by ordinal.
    enum class Format { RGB, RGBA, DEPTH, DEPTH16, DEPTH24, DEPTH32 };

    // Generates the name and allocates width x height storage of `format`; leaves it bound.
    RenderBuffer(Format format, int width, int height);
    RenderBuffer(RenderBuffer&&) noexcept = default;
    RenderBuffer& operator=(RenderBuffer&&) noexcept = default;
    ~RenderBuffer();

    // Binds it unless it is the renderbuffer bound last through this class.
    void bind();
    // Forgets the cached binding, so that the next bind() reaches GL.
    static void forgetBinding() { bound_.reset(); }
    GLuint getId() const { return name_.get(); }

private:
    // GL unbinds a bound renderbuffer that is deleted, and the cache forgets it.
    static void destroy(GLuint name);

    Handle<destroy> name_;

    // The name bound last through this class, keyed by name so that it follows a move.
    static inline std::optional<GLuint> bound_;
};

GLenum toGL(RenderBuffer::Format format);

}  // namespace gl
