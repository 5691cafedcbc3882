// A renderbuffer object (EXT_framebuffer_object): storage that a framebuffer can render into
// but that cannot be sampled, typically a depth buffer beside a colour texture.
//
// The rule of the cache: renderbuffers are bound through this class only. Code that calls
// glBindRenderbufferEXT itself must call RenderBuffer::forgetBinding() before the next bind().
// Debug builds ask GL whenever the cache skips a call and abort when the two disagree.
#pragma once

#include <GL/glew.h>

namespace gl {

class RenderBuffer {
public:
    // Internal formats, by ordinal.
    enum class Format { RGB, RGBA, DEPTH, DEPTH16, DEPTH24, DEPTH32 };

    // Generates the name and allocates width x height storage of `format`; leaves it bound.
    RenderBuffer(Format format, int width, int height);
    RenderBuffer(RenderBuffer&& other) noexcept;
    RenderBuffer& operator=(RenderBuffer&& other) noexcept;
    RenderBuffer(const RenderBuffer&) = delete;
    RenderBuffer& operator=(const RenderBuffer&) = delete;
    ~RenderBuffer();

    // Binds it unless it is the renderbuffer bound last through this class.
    void bind();
    // Forgets the cached binding, so that the next bind() reaches GL.
    static void forgetBinding() { bound_ = nullptr; }
    GLuint getId() const { return id_; }

private:
    void release();

    GLuint id_ = 0;

    static inline RenderBuffer* bound_ = nullptr;
};

GLenum toGL(RenderBuffer::Format format);

}  // namespace gl
