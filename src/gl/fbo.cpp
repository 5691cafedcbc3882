// Framebuffers, their attachments and the binding and write-mask caches; see fbo.h.
#include "gl/fbo.h"

#include <string>
#include <utility>

#include "gl/bindingcache.h"
#include "gl/glerror.h"
#include "gl/renderbuffer.h"
#include "gl/texture1d.h"
#include "gl/texture2d.h"
#include "gl/texture3d.h"

namespace gl {

namespace {

constexpr GLenum SCREEN_BUFFERS[] = {GL_BACK, GL_AUX0, GL_AUX1, GL_AUX2};
constexpr int MAX_DRAW_BUFFERS = 16;

}  // namespace

void FBO::Attachment::attach(Texture1D& texture, int level) { record(&texture, nullptr, GL_TEXTURE_1D, level, 0); }

void FBO::Attachment::attach(Texture2D& texture, int level) { record(&texture, nullptr, GL_TEXTURE_2D, level, 0); }

void FBO::Attachment::attach(Texture3D& texture, int level, int layer) {
    record(&texture, nullptr, GL_TEXTURE_3D, level, layer);
}

void FBO::Attachment::attach(RenderBuffer& renderBuffer) { record(nullptr, &renderBuffer, GL_RENDERBUFFER_EXT, 0, 0); }

void FBO::Attachment::record(Texture* texture, RenderBuffer* renderBuffer, int kind, int level, int layer) {
    texture_ = texture;
    renderBuffer_ = renderBuffer;
    kind_ = kind;
    level_ = level;
    layer_ = layer;
    apply();
}

void FBO::Attachment::apply() {
    if (kind_ == -1) return;
    fbo_->bind();
    switch (kind_) {
    case GL_TEXTURE_1D:
        glFramebufferTexture1DEXT(GL_FRAMEBUFFER_EXT, point_, GL_TEXTURE_1D, texture_->getId(), level_);
        break;
    case GL_TEXTURE_2D:
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, point_, GL_TEXTURE_2D, texture_->getId(), level_);
        break;
    case GL_TEXTURE_3D:
        glFramebufferTexture3DEXT(GL_FRAMEBUFFER_EXT, point_, GL_TEXTURE_3D, texture_->getId(), level_, layer_);
        break;
    case GL_RENDERBUFFER_EXT:
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, point_, GL_RENDERBUFFER_EXT, renderBuffer_->getId());
        break;
    default: break;
    }
}

FBO::FBO() {
    glGenFramebuffersEXT(1, &id_);
    GLint count = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &count);
    colors_.reserve(count);
    for (int i = 0; i < count; ++i) colors_.push_back(Attachment(this, GL_COLOR_ATTACHMENT0_EXT + i));
    stencil_.emplace(Attachment(this, GL_STENCIL_ATTACHMENT_EXT));
    depth_.emplace(Attachment(this, GL_DEPTH_ATTACHMENT_EXT));
}

FBO::FBO(ScreenTag) : screen_(true) { colors_.push_back(Attachment(this, GL_BACK)); }

FBO& FBO::screen() {
    static FBO window{ScreenTag{}};
    return window;
}

FBO::FBO(FBO&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      components_(other.components_),
      screen_(other.screen_),
      colors_(std::move(other.colors_)),
      stencil_(std::move(other.stencil_)),
      depth_(std::move(other.depth_)) {
    other.colors_.clear();
    other.stencil_.reset();
    other.depth_.reset();
    repoint();
    if (bound_ == &other) bound_ = this;
    if (masked_ == &other) masked_ = this;
}

FBO& FBO::operator=(FBO&& other) noexcept {
    if (this != &other) {
        release();
        id_ = std::exchange(other.id_, 0);
        components_ = other.components_;
        screen_ = other.screen_;
        colors_ = std::move(other.colors_);
        stencil_ = std::move(other.stencil_);
        depth_ = std::move(other.depth_);
        other.colors_.clear();
        other.stencil_.reset();
        other.depth_.reset();
        repoint();
        if (bound_ == &other) bound_ = this;
        if (masked_ == &other) masked_ = this;
    }
    return *this;
}

FBO::~FBO() { release(); }

void FBO::repoint() {
    for (Attachment& attachment : colors_) attachment.fbo_ = this;
    if (stencil_) stencil_->fbo_ = this;
    if (depth_) depth_->fbo_ = this;
}

void FBO::release() {
    // GL falls back to the window when the bound framebuffer is deleted; forgetting the cache
    // makes the next bind of any target reach GL again.
    if (bound_ == this) bound_ = nullptr;
    if (masked_ == this) masked_ = nullptr;
    if (id_) glDeleteFramebuffersEXT(1, &id_);
    id_ = 0;
}

void FBO::bind() {
    if (bound_ == this) {
        checkCachedBinding(GL_FRAMEBUFFER_BINDING_EXT, id_, "framebuffer");
        return;
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, id_);
    bound_ = this;
}

void FBO::forgetBinding() {
    bound_ = nullptr;
    masked_ = nullptr;
}

void FBO::use() {
    bind();
    // The applied value is compared too, so that a changed components() takes effect.
    if (masked_ == this && maskedComponents_ == components_) {
#ifndef NDEBUG
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        const int applied = (mask[0] ? RED : 0) | (mask[1] ? GREEN : 0) | (mask[2] ? BLUE : 0) | (mask[3] ? ALPHA : 0);
        if (applied != (components_ & ~DEPTH)) staleCache("write mask", components_ & ~DEPTH, applied);
#endif
        return;
    }
    glColorMask((components_ & RED) != 0, (components_ & GREEN) != 0, (components_ & BLUE) != 0,
                (components_ & ALPHA) != 0);
    glDepthMask((components_ & DEPTH) != 0);
    glStencilMask(0);
    masked_ = this;
    maskedComponents_ = components_;
}

void FBO::drawBuffers(std::initializer_list<int> indices) {
    const int limit = screen_ ? static_cast<int>(std::size(SCREEN_BUFFERS)) : colorCount();
    if (indices.size() == 0 || indices.size() > static_cast<size_t>(MAX_DRAW_BUFFERS))
        throw GLError("Cannot select " + std::to_string(indices.size()) + " draw buffers");
    GLenum buffers[MAX_DRAW_BUFFERS];
    int count = 0;
    for (int index : indices) {
        if (index < 0 || index >= limit) throw GLError("No colour attachment " + std::to_string(index));
        buffers[count++] = screen_ ? SCREEN_BUFFERS[index] : GL_COLOR_ATTACHMENT0_EXT + index;
    }
    bind();
    if (count == 1)
        glDrawBuffer(buffers[0]);
    else
        glDrawBuffers(count, buffers);
}

bool FBO::check() {
    bind();
    return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

}  // namespace gl
