// Renderbuffers and the cache of the bound one; see renderbuffer.h.
#include "gl/renderbuffer.h"

#include <utility>

#include "gl/bindingcache.h"

namespace gl {

namespace {

constexpr GLenum FORMATS[] = {
    GL_RGB, GL_RGBA, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32};

}  // namespace

GLenum toGL(RenderBuffer::Format format) { return FORMATS[static_cast<int>(format)]; }

RenderBuffer::RenderBuffer(Format format, int width, int height) {
    glGenRenderbuffersEXT(1, &id_);
    bind();
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, toGL(format), width, height);
}

RenderBuffer::RenderBuffer(RenderBuffer&& other) noexcept : id_(std::exchange(other.id_, 0)) {
    if (bound_ == &other) bound_ = this;
}

RenderBuffer& RenderBuffer::operator=(RenderBuffer&& other) noexcept {
    if (this != &other) {
        release();
        id_ = std::exchange(other.id_, 0);
        if (bound_ == &other) bound_ = this;
    }
    return *this;
}

RenderBuffer::~RenderBuffer() { release(); }

void RenderBuffer::release() {
    if (bound_ == this) bound_ = nullptr;
    if (id_) glDeleteRenderbuffersEXT(1, &id_);
    id_ = 0;
}

void RenderBuffer::bind() {
    if (bound_ == this) {
        checkCachedBinding(GL_RENDERBUFFER_BINDING_EXT, id_, "renderbuffer");
        return;
    }
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, id_);
    bound_ = this;
}

}  // namespace gl
