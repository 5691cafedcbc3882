// LogoFinalEffect: the textured 4:3 quad as wide as the screen, sent only where the picture is
// not transparent: a texel of alpha 0 leaves the target as it was under this blending, and the
// software renderer would otherwise blend the whole screen for the letters in its middle.
#include "demo/logofinaleffect.h"

#include <algorithm>
#include <vector>

#include "demo/demo.h"
#include "util/math.h"

namespace demo {

using util::geometry::vec4f;

LogoFinalEffect::LogoFinalEffect(util::geometry::vec2d interval, int layer) : Effect("Logofinal", interval, layer) {}

void LogoFinalEffect::load() {
    program_ =
        std::make_unique<gl::ShaderProgram>("data/shaders/logofinal_vertex.glsl", "data/shaders/logofinal_pixel.glsl");
    texture_ = gl::loadTexture("data/tex/logofinal.png", {.mipmaps = true});
    program_->setTexture("tex", 0, texture_);
    // The mipmap builder stretches the picture to powers of two: level 0 need not have the file's size.
    GLint w = 0, h = 0;
    texture_.bind();
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    texture_.getImage(0, gl::Format::RGBA, gl::Type::UNSIGNED_BYTE, rgba.data());
    visible_ = visibleBox(rgba.data(), w, h, VISIBLE_MARGIN);
}

util::geometry::vec4f LogoFinalEffect::visibleBox(const unsigned char* rgba, int width, int height, int margin) {
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {0, 0, 0, 0};
    const auto fraction = [](int texel, int size) { return static_cast<float>(std::clamp(texel, 0, size)) / size; };
    return {fraction(x0 - margin, width), fraction(y0 - margin, height), fraction(x1 + 1 + margin, width),
            fraction(y1 + 1 + margin, height)};
}

float LogoFinalEffect::alpha() const {
    return util::smoothstep(0.0f, FADE_IN_SECONDS, static_cast<float>(localTime()));
}

void LogoFinalEffect::draw() {
    const float r = demo()->ratio();
    demo()->beginScenePass(*program_, {.space = Space::Height, .blending = Blending::Over, .textured = true});
    // A 4:3 picture as wide as the screen: on a wider screen it reaches past the top and bottom.
    const float h = 0.75f * r;
    glColor4f(BRIGHTNESS, BRIGHTNESS, BRIGHTNESS, alpha());
    // The picture's first row (v = 0) at the top: texture (u, v) lies at (-r + 2ru, h - 2hv).
    const vec4f& box = visible_;
    const auto x = [r](float u) { return -r + 2 * r * u; };
    const auto y = [h](float v) { return h - 2 * h * v; };
    glBegin(GL_QUADS);
    glTexCoord2f(box.x, box.w);
    glVertex2f(x(box.x), y(box.w));
    glTexCoord2f(box.z, box.w);
    glVertex2f(x(box.z), y(box.w));
    glTexCoord2f(box.z, box.y);
    glVertex2f(x(box.z), y(box.y));
    glTexCoord2f(box.x, box.y);
    glVertex2f(x(box.x), y(box.y));
    glEnd();
}

}  // namespace demo
