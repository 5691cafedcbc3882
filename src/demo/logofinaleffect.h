// The closing logo: the group's name over the title, as wide as the screen, fading in over
// four seconds at one and a half times full brightness so that the bloom makes it glow.
#pragma once

#include <memory>

#include "demo/effect.h"
#include "gl/shaderprogram.h"
#include "gl/texture2d.h"
#include "util/geometry/vec4.h"

namespace demo {

class LogoFinalEffect : public Effect {
public:
    // Brightness of the picture: above 1 so that the HDR chain blooms it.
    static constexpr float BRIGHTNESS = 1.5f;
    static constexpr float FADE_IN_SECONDS = 4;
    // Texels around the opaque part that filtering may still read from: a texel of mipmap
    // level k stands for 2^k texels and its bilinear neighbour lies 2^k further, so 32 covers
    // the levels down to a picture shown a sixteenth of its width.
    static constexpr int VISIBLE_MARGIN = 32;

    LogoFinalEffect(util::geometry::vec2d interval, int layer);

    void load() override;
    void update(double) override {}
    void draw() override;
    bool usesPaper() const override { return false; }

    // The opacity at the current local time: 0 at the start, 1 from four seconds on.
    float alpha() const;

    // The part of a picture (rows of width x height RGBA bytes) whose filtered texels can be
    // seen: the box around every texel with alpha above 0, widened by `margin` texels on each
    // side and kept inside the picture, as fractions of its width and height (x0, y0, x1, y1);
    // (0, 0, 0, 0) when every texel is transparent.
    static util::geometry::vec4f visibleBox(const unsigned char* rgba, int width, int height, int margin);

private:
    std::unique_ptr<gl::ShaderProgram> program_;
    gl::Texture2D texture_;
    util::geometry::vec4f visible_;
};

}  // namespace demo
