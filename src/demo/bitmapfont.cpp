// BitmapFont: glyph measuring, layout and immediate-mode drawing.
#include "demo/bitmapfont.h"

#include <algorithm>

#include "gl/state.h"
#include "util/devilimage.h"
#include "util/image.h"

namespace demo {

using util::geometry::vec4f;

BitmapFont::GlyphWidths BitmapFont::measureGlyphs(const std::uint32_t* pixels, int width, int height) {
    GlyphWidths widths{};
    const int cellW = width / 16;
    const int cellH = height / 16;
    auto alphaAt = [&](int x, int y) {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return pixels[static_cast<size_t>(y) * width + x] >> 24;
    };
    for (int c = 0; c < 256; ++c) {
        const int x0 = cellW * (c % 16);
        const int y0 = cellH * (c / 16);
        widths[c] = cellW / 2;
        bool found = false;
        for (int x = cellW - 1; x >= 0 && !found; --x)
            for (int y = 0; y < cellH; ++y)
                if (alphaAt(x0 + x, y0 + y) != 0) {
                    widths[c] = x;
                    found = true;
                    break;
                }
    }
    return widths;
}

BitmapFont::BitmapFont(const std::string& atlasFile, const std::string& fillFile) {
    {
        // The widths are measured on the loaded picture, not read back from the texture: the
        // mipmap builder rescales a picture whose sides are not powers of two (a 768 x 768
        // atlas becomes 1024 x 1024 at level 0).
        const util::DevilImage picture(atlasFile);
        atlas_ = gl::textureOf(picture, {.mipmaps = true});
        // RGBA bytes read as little-endian words put alpha in the top 8 bits.
        const util::Image pixels(picture);
        cellW_ = pixels.width() / 16;
        cellH_ = pixels.height() / 16;
        glyphWidths_ = measureGlyphs(pixels.pixels().data(), pixels.width(), pixels.height());
    }
    fill_ = gl::loadTexture(fillFile, {.wrap = gl::Wrap::REPEAT, .mipmaps = true});
    program_ = std::make_unique<gl::ShaderProgram>("data/shaders/font_vertex.glsl", "data/shaders/font_pixel.glsl");
    program_->setTexture("tex", 0, atlas_);
    program_->setTexture("fill", 1, fill_);
}

int BitmapFont::textWidth(std::string_view text) const {
    int width = 0;
    for (unsigned char c : text) width += glyphWidths_[c] + 2;
    return width;
}

void BitmapFont::drawText(float cx, float cy, float width, const vec4f& startColour, const vec4f& endColour,
                          std::string_view text) {
    if (text.empty()) return;
    gl::GL::disableTestsAndSmoothing();
    gl::GL::enable({GL_BLEND});
    gl::GL::blendOver();
    program_->bindTextures();

    const float scale = width / static_cast<float>(textWidth(text));
    float x = cx - width / 2;
    const float y = cy - static_cast<float>(cellH_) * scale / 2;
    const float n = static_cast<float>(text.size());
    glBegin(GL_QUADS);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const float a = static_cast<float>(i) / n;
        const float b = static_cast<float>(i + 1) / n;
        const vec4f left = startColour * (1 - a) + endColour * a;
        const vec4f right = startColour * (1 - b) + endColour * b;
        drawGlyph(x, y, scale, c, left, right);
        x += static_cast<float>(glyphWidths_[c]) * scale;
    }
    glEnd();
}

void BitmapFont::drawGlyph(float x, float y, float scale, unsigned char c, const vec4f& left,
                           const vec4f& right) const {
    const float w = static_cast<float>(cellW_) * scale;
    const float h = static_cast<float>(cellH_) * scale;
    const float x1 = x + w;
    const float y1 = y + h;
    // The inset keeps linear filtering from bleeding in the neighbouring cells.
    const float s0 = static_cast<float>(c % 16) * 0.0625f + 0.000625f;
    const float s1 = s0 + 0.06125f;
    const float t0 = static_cast<float>(c / 16) * 0.0625f + 0.000625f;
    const float t1 = t0 + 0.06125f;
    const float rim = 0.005f;

    // One quad, the rim's: the rim's atlas coordinates span it, the letter's span the letter's
    // own quad inside it and run on past it, and so does the colour ramp.
    const float rs = (s1 - s0) * rim / w;
    const float rt = (t1 - t0) * rim / h;
    const vec4f step = (right - left) * (rim / w);
    const vec4f outerLeft = left - step;
    const vec4f outerRight = right + step;
    glMultiTexCoord4f(GL_TEXTURE2, s0, t0, s1, t1);
    auto corner = [](const vec4f& colour, float s, float t, float gs, float gt, float vx, float vy) {
        glColor4f(colour.x, colour.y, colour.z, colour.w);
        glMultiTexCoord2f(GL_TEXTURE1, gs, gt);
        glTexCoord2f(s, t);
        glVertex2f(vx, vy);
    };
    corner(outerLeft, s0, t0, s0 - rs, t0 - rt, x - rim, y1 + rim);
    corner(outerRight, s1, t0, s1 + rs, t0 - rt, x1 + rim, y1 + rim);
    corner(outerRight, s1, t1, s1 + rs, t1 + rt, x1 + rim, y - rim);
    corner(outerLeft, s0, t1, s0 - rs, t1 + rt, x - rim, y - rim);
}

}  // namespace demo
