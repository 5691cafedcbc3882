// Framebuffers, their attachments and the binding and write-mask caches; see fbo.h.
#include "gl/fbo.h"

#include <string>

#include "gl/bindingcache.h"
#include "gl/glerror.h"
#include "gl/renderbuffer.h"
#include "gl/texture1d.h"
#include "gl/texture2d.h"
#include "gl/texture3d.h"

namespace gl {

namespace {

// Indexed by the numbers given to drawBuffers. The window holds just one Attachment, so its range
// comes from this table and not from colorCount().
constexpr GLenum SCREEN_BUFFERS[] = {GL_BACK, GL_AUX0, GL_AUX1, GL_AUX2};
// Sizes the fixed array in drawBuffers, which rejects longer lists before it fills the array.
constexpr int MAX_DRAW_BUFFERS = 16;

}  // namespace

void FBO::Attachment::attach(Texture1D& texture, int level) { record(texture.getId(), GL_TEXTURE_1D, level, 0); }

void FBO::Attachment::attach(Texture2D& texture, int level) { record(texture.getId(), GL_TEXTURE_2D, level, 0); }

void FBO::Attachment::attach(Texture3D& texture, int level, int layer) {
    record(texture.getId(), GL_TEXTURE_3D, level, layer);
}

void FBO::Attachment::attach(RenderBuffer& renderBuffer) { record(renderBuffer.getId(), GL_RENDERBUFFER_EXT, 0, 0); }

void FBO::Attachment::record(GLuint name, int kind, int level, int layer) {
    name_ = name;
    kind_ = kind;
    level_ = level;
    layer_ = layer;
    apply();
}

void FBO::Attachment::apply() {
    // An empty point returns before the bind, so applying it leaves the current framebuffer alone.
    if (kind_ == -1) return;
    // The attach calls below act on whichever framebuffer is bound, so the owner must be bound
    // first; it stays bound afterwards.
    FBO::bind(framebuffer_);
    switch (kind_) {
    case GL_TEXTURE_1D: glFramebufferTexture1DEXT(GL_FRAMEBUFFER_EXT, point_, GL_TEXTURE_1D, name_, level_); break;
    case GL_TEXTURE_2D: glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, point_, GL_TEXTURE_2D, name_, level_); break;
    case GL_TEXTURE_3D:
        glFramebufferTexture3DEXT(GL_FRAMEBUFFER_EXT, point_, GL_TEXTURE_3D, name_, level_, layer_);
        break;
    case GL_RENDERBUFFER_EXT:
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, point_, GL_RENDERBUFFER_EXT, name_);
        break;
    default: break;
    }
}

FBO::FBO() : name_(generateName(glGenFramebuffersEXT)) {
    const GLuint name = name_.get();
    GLint count = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &count);
    colors_.reserve(count);
    for (int i = 0; i < count; ++i) colors_.push_back(Attachment(name, GL_COLOR_ATTACHMENT0_EXT + i));
    // The order must match STENCIL_PLANE (0) and DEPTH_PLANE (1), by which stencil() and depth()
    // index this vector.
    planes_ = {Attachment(name, GL_STENCIL_ATTACHMENT_EXT), Attachment(name, GL_DEPTH_ATTACHMENT_EXT)};
}

// name_ stays 0, which is the window's framebuffer to GL and a value that Handle never deletes.
FBO::FBO(ScreenTag) : screen_(true) { colors_.push_back(Attachment(0, GL_BACK)); }

FBO& FBO::screen() {
    static FBO window{ScreenTag{}};
    return window;
}

FBO::~FBO() = default;

void FBO::destroy(GLuint name) {
    // GL may hand a deleted name out again; if it were still cached, bind() would skip the new
    // framebuffer. The mask cache stays, because write masks belong to the context and not to a
    // framebuffer.
    if (bound_ == name) bound_.reset();
    glDeleteFramebuffersEXT(1, &name);
}

void FBO::bind() { bind(getId()); }

void FBO::bind(GLuint name) {
    // An empty cache equals no name, not even 0, so the window too is really bound after
    // forgetBinding().
    if (bound_ == name) {
        checkCachedBinding(GL_FRAMEBUFFER_BINDING_EXT, name, "framebuffer");
        return;
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    bound_ = name;
}

void FBO::forgetBinding() {
    bound_.reset();
    maskedComponents_.reset();
}

void FBO::use() {
    bind();
    // Any target with the same components needs the same mask.
    if (maskedComponents_ == components_) {
#ifndef NDEBUG
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        const int applied = (mask[0] ? RED : 0) | (mask[1] ? GREEN : 0) | (mask[2] ? BLUE : 0) | (mask[3] ? ALPHA : 0);
        // The colour mask query says nothing of depth, so that bit is left out: components of 31
        // (all channels and DEPTH) are compared as 15.
        if (applied != (components_ & ~DEPTH)) staleCache("write mask", components_ & ~DEPTH, applied);
#endif
        return;
    }
    glColorMask((components_ & RED) != 0, (components_ & GREEN) != 0, (components_ & BLUE) != 0,
                (components_ & ALPHA) != 0);
    glDepthMask((components_ & DEPTH) != 0);
    // Stencil has no bit in Component, so a target applied here gets no stencil writes, clears
    // included.
    glStencilMask(0);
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
        // The position in the list is the fragment output, the value the attachment: off-screen,
        // {0, 2} sends output 0 to attachment 0 and output 1 to attachment 2.
        buffers[count++] = screen_ ? SCREEN_BUFFERS[index] : GL_COLOR_ATTACHMENT0_EXT + index;
    }
    // Binding waits until every index has passed, so a throw leaves the binding and the draw
    // buffers unchanged.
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
