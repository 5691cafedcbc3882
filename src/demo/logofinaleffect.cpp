// LogoFinalEffect: the textured 4:3 quad as wide as the screen.
#include "demo/logofinaleffect.h"

#include "demo/demo.h"
#include "util/math.h"

namespace demo {

LogoFinalEffect::LogoFinalEffect(util::geometry::vec2d interval, int layer) : Effect("Logofinal", interval, layer) {}

void LogoFinalEffect::load() {
    program_ =
        std::make_unique<gl::ShaderProgram>("data/shaders/logofinal_vertex.glsl", "data/shaders/logofinal_pixel.glsl");
    texture_ = std::make_unique<gl::Texture2D>(gl::loadTexture(
        "data/tex/logofinal.png", gl::Filter::LINEAR_MIPMAP_LINEAR, gl::Filter::LINEAR, gl::Wrap::CLAMP_TO_EDGE, true));
    program_->setTexture("tex", 0, *texture_);
}

float LogoFinalEffect::alpha() const {
    return util::smoothstep(0.0f, FADE_IN_SECONDS, static_cast<float>(localTime()));
}

void LogoFinalEffect::draw() {
    const float r = demo()->ratio();
    beginFlatPass(*program_, Space::Height, Blending::Over, true);
    // A 4:3 picture as wide as the screen: on a wider screen it reaches past the top and bottom.
    const float h = 0.75f * r;
    glColor4f(BRIGHTNESS, BRIGHTNESS, BRIGHTNESS, alpha());
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(-r, -h);
    glTexCoord2f(1, 1);
    glVertex2f(r, -h);
    glTexCoord2f(1, 0);
    glVertex2f(r, h);
    glTexCoord2f(0, 0);
    glVertex2f(-r, h);
    glEnd();
}

}  // namespace demo
