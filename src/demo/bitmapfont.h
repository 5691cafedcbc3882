// Text drawn from a 16 x 16 glyph atlas (one cell per byte value): glyph ink widths measured
// once from the atlas's alpha, proportional layout scaled to a requested width, a colour
// gradient over the characters and a thin black rim behind every glyph.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gl/shaderprogram.h"
#include "gl/texture2d.h"
#include "util/geometry/vec4.h"

namespace demo {

class BitmapFont {
public:
    using GlyphWidths = std::array<int, 256>;

    BitmapFont(const std::string& atlasFile, const std::string& fillFile);

    // Per byte value, the index of the rightmost cell column holding any visible pixel, or half
    // a cell for an empty cell. `pixels` are 32-bit words with alpha in the top 8 bits, rows
    // from the image's first row.
    static GlyphWidths measureGlyphs(const std::uint32_t* pixels, int width, int height);

    // Layout width in atlas pixels.
    int textWidth(std::string_view text) const;

    // Draws `text` spanning `width` caller units, centred on (cx, cy), into whatever target and
    // matrices the caller has set. An empty text touches no GL state.
    void drawText(float cx, float cy, float width, const util::geometry::vec4f& startColour,
                  const util::geometry::vec4f& endColour, std::string_view text);

    // One character, its black rim and the glyph over it with a left-to-right colour ramp, as
    // one quad. Called between glBegin(GL_QUADS) and glEnd; sets texture coordinates 0 to 2.
    void drawGlyph(float x, float y, float scale, unsigned char c, const util::geometry::vec4f& left,
                   const util::geometry::vec4f& right) const;

    const GlyphWidths& glyphWidths() const { return glyphWidths_; }
    int cellWidth() const { return cellW_; }
    int cellHeight() const { return cellH_; }

private:
    gl::Texture2D atlas_;
    gl::Texture2D fill_;
    std::unique_ptr<gl::ShaderProgram> program_;
    GlyphWidths glyphWidths_{};
    int cellW_ = 0;
    int cellH_ = 0;
};

}  // namespace demo
