// Renderbuffers and the cache of the bound one; see renderbuffer.h.
#include "gl/renderbuffer.h"

#include "gl/bindingcache.h"

namespace gl {

namespace {

// Indexed by the ordinal of RenderBuffer::Format, so both lists must keep the same order: DEPTH24
// is ordinal 4 and picks GL_DEPTH_COMPONENT24.
constexpr GLenum FORMATS[] = {
    GL_RGB, GL_RGBA, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32};

}  // namespace

GLenum toGL(RenderBuffer::Format format) { return FORMATS[static_cast<int>(format)]; }

RenderBuffer::RenderBuffer(Format format, int width, int height) : name_(generateName(glGenRenderbuffersEXT)) {
    // Storage is allocated for whichever renderbuffer is bound, so the new name must be bound
    // first.
    bind();
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, toGL(format), width, height);
}

RenderBuffer::~RenderBuffer() = default;

void RenderBuffer::destroy(GLuint name) {
    // GL may reuse a deleted name, and a stale entry would make bind() skip the call for its new
    // owner.
    if (bound_ == name) bound_.reset();
    glDeleteRenderbuffersEXT(1, &name);
}

void RenderBuffer::bind() {
    if (bound_ == getId()) {
        checkCachedBinding(GL_RENDERBUFFER_BINDING_EXT, getId(), "renderbuffer");
        return;
    }
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, getId());
    bound_ = getId();
}

}  // namespace gl
