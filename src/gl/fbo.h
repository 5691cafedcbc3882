// A framebuffer object (EXT_framebuffer_object) or the window's own framebuffer, with its
// attachment points and the write mask applied when it becomes the render target. The bound
// framebuffer and the applied mask are cached so that switching to the current target again
// costs no GL call; all of it runs on the thread that owns the GL context.
//
// The rule of the cache: framebuffers are bound and write masks set through this class only.
// Code that calls glBindFramebufferEXT, glColorMask, glDepthMask or glStencilMask itself (a
// test, a library) must call FBO::forgetBinding() before the next bind() or use() of any FBO;
// to reach the window, use FBO::screen() instead of binding 0. Debug builds ask GL whenever
// the cache skips a call and abort with a message when the two disagree.
#pragma once

#include <GL/glew.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "gl/handle.h"

namespace gl {

class RenderBuffer;
class Texture1D;
class Texture2D;
class Texture3D;

class FBO {
public:
    // Bits of components(): the buffers that rendering into this target may write.
    enum Component { RED = 1, GREEN = 2, BLUE = 4, ALPHA = 8, DEPTH = 16 };

    // One attachment point of an FBO. It refers to what is attached by GL name without owning
    // it: the texture or renderbuffer may move, which keeps its name, but must outlive the
    // attachment (or be replaced in it). It knows its framebuffer by GL name too, which a move
    // of the FBO keeps.
    class Attachment {
    public:
        // Each records what is attached, then applies it to the owning framebuffer.
        void attach(Texture1D& texture, int level = 0);
        void attach(Texture2D& texture, int level = 0);
        void attach(Texture3D& texture, int level, int layer);
        void attach(RenderBuffer& renderBuffer);

        // Sends the recorded attachment to GL (binding the owning framebuffer); nothing when
        // empty.
        void apply();

        GLenum point() const { return point_; }
        // -1 when empty, else GL_TEXTURE_1D/2D/3D or GL_RENDERBUFFER_EXT.
        int kind() const { return kind_; }
        int level() const { return level_; }
        int layer() const { return layer_; }
        // The GL name of the texture or renderbuffer attached; 0 when empty.
        GLuint name() const { return name_; }

    private:
        friend class FBO;
        Attachment(GLuint framebuffer, GLenum point) : framebuffer_(framebuffer), point_(point) {}
        // What every attach does: records the attachment, then applies it.
        void record(GLuint name, int kind, int level, int layer);

        GLuint framebuffer_;
        GLenum point_;
        int kind_ = -1;
        int level_ = 0;
        int layer_ = 0;
        GLuint name_ = 0;
    };

    // A new off-screen framebuffer with GL_MAX_COLOR_ATTACHMENTS_EXT empty colour attachments
    // plus depth and stencil ones, writing every colour channel and no depth.
    FBO();
    FBO(FBO&&) noexcept = default;
    FBO& operator=(FBO&&) noexcept = default;
    ~FBO();

    // The object standing for the window: id 0, one colour attachment (GL_BACK), no depth or
    // stencil attachment objects. Created on the first call; never move it.
    static FBO& screen();

    GLuint getId() const { return name_.get(); }
    bool isScreen() const { return screen_; }
    int components() const { return components_; }
    void setComponents(int components) { components_ = components; }

    int colorCount() const { return static_cast<int>(colors_.size()); }
    Attachment& color(int index) { return colors_.at(index); }
    // Null for the screen.
    Attachment* depth() { return planes_.empty() ? nullptr : &planes_[DEPTH_PLANE]; }
    Attachment* stencil() { return planes_.empty() ? nullptr : &planes_[STENCIL_PLANE]; }

    // Binds this framebuffer unless it is the one bound last through this class.
    void bind();
    // Forgets the cached binding and write mask, so that the next bind() and use() reach GL.
    static void forgetBinding();
    // Makes it the render target: bind, then apply its write mask unless already applied.
    void use();
    // Selects the colour attachments, by index, that fragment outputs go to. Throws GLError
    // for an index that names no attachment (0-3 for the screen: back, aux 0-2).
    void drawBuffers(std::initializer_list<int> indices);
    // True when GL finds this framebuffer complete.
    bool check();

private:
    struct ScreenTag {};
    explicit FBO(ScreenTag);
    // Binds framebuffer `name` unless it is the one bound last through this class.
    static void bind(GLuint name);
    // GL falls back to the window when the bound framebuffer is deleted; the cache forgets it,
    // so that the next bind of any target reaches GL again.
    static void destroy(GLuint name);

    static constexpr int STENCIL_PLANE = 0;
    static constexpr int DEPTH_PLANE = 1;

    Handle<destroy> name_;
    int components_ = RED | GREEN | BLUE | ALPHA;
    bool screen_ = false;
    std::vector<Attachment> colors_;
    // Stencil and depth attachments; none for the screen.
    std::vector<Attachment> planes_;

    // The caches, by name and by value so that they follow a move: the framebuffer bound last
    // and the write mask applied last through this class.
    static inline std::optional<GLuint> bound_;
    static inline std::optional<int> maskedComponents_;
};

}  // namespace gl
