// The closing logo: the group's name over the title, as wide as the screen, fading in over
// four seconds at one and a half times full brightness so that the bloom makes it glow.
#pragma once

#include <memory>

#include "demo/effect.h"
#include "gl/shaderprogram.h"
#include "gl/texture2d.h"

namespace demo {

class LogoFinalEffect : public Effect {
public:
    // Brightness of the picture: above 1 so that the HDR chain blooms it.
    static constexpr float BRIGHTNESS = 1.5f;
    static constexpr float FADE_IN_SECONDS = 4;

    LogoFinalEffect(util::geometry::vec2d interval, int layer);

    void load() override;
    void update(double) override {}
    void draw() override;
    bool usesPaper() const override { return false; }

    // The opacity at the current local time: 0 at the start, 1 from four seconds on.
    float alpha() const;

private:
    std::unique_ptr<gl::ShaderProgram> program_;
    std::unique_ptr<gl::Texture2D> texture_;
};

}  // namespace demo
