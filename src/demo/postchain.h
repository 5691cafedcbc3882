// The post-processing chain: the floating-point scene target the effects draw into, and the
// passes that turn it into the picture in the window: tone mapping, two quarter-size bloom
// passes, and a final pass that adds the bloom, lays the paper over the picture when asked and
// applies the display's gamma.
#pragma once

#include "gl/fbo.h"
#include "gl/shaderprogram.h"
#include "gl/texture2d.h"

namespace demo {

// Where the picture goes in the window, in window pixels, y from the bottom as GL counts.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Viewport&) const = default;
};

class PostChain {
public:
    // Sizes the scene target and the tone-mapped picture as `viewport`, the bloom targets a
    // quarter of it on each axis. gamma: the display's; 2.2 shows the picture as drawn. Throws
    // the image and shader errors of the files it reads. Its programs are built from files, so
    // ShaderProgram::reloadAll builds them again.
    PostChain(Viewport viewport, float gamma);
    PostChain(const PostChain&) = delete;
    PostChain& operator=(const PostChain&) = delete;

    // What the effects draw into: RGBA16F at the picture's size, drawn with the viewport at
    // (0, 0) and that size.
    gl::FBO& sceneTarget() { return sceneTarget_; }
    // Draws the scene target into the viewport of the window, the paper laid over it when
    // `paper`. Leaves the window bound as the render target, the final program current, the
    // viewport set to the picture's, blending, depth and alpha tests off and 2D texturing on.
    void run(bool paper);

    const Viewport& viewport() const { return viewport_; }

private:
    static gl::Texture2D makeTarget(int width, int height, gl::IFormat format, gl::Filter filter);

    Viewport viewport_;
    gl::Texture2D paperTexture_;
    gl::Texture2D sceneTexture_;
    gl::FBO sceneTarget_;
    gl::Texture2D tonemappedTexture_;
    gl::ShaderProgram tonemapProgram_;
    gl::FBO tonemapTarget_;
    gl::Texture2D bloomTexture1_;
    gl::ShaderProgram bloomProgram_;
    gl::FBO bloomTarget1_;
    gl::Texture2D bloomTexture2_;
    gl::ShaderProgram bloom2Program_;
    gl::FBO bloomTarget2_;
    gl::ShaderProgram paperProgram_;  // the final pass with the paper laid over the picture
    gl::ShaderProgram finalProgram_;  // the same without the paper
};

}  // namespace demo
