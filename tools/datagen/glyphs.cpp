// FreeType with light hinting off: the glyphs are scaled down on screen anyway, and unhinted
// outlines keep the letter shapes true at the atlas size.
#include "glyphs.h"

#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace datagen {

// Keeps a FreeType library and one open face alive for the life of a Font, and turns code points
// into bitmaps that own their pixels. The face holds both the current size and the slot of the
// last loaded glyph, so setPixelSize affects later render calls, and render copies its result out
// before the next load overwrites the slot.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Font::Font(const std::string& path, int pixelSize) : impl_(new Impl) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        delete impl_;
        throw std::runtime_error("cannot start FreeType");
    }
    if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0) {
        FT_Done_FreeType(impl_->library);
        delete impl_;
        throw std::runtime_error("cannot open font " + path);
    }
    setPixelSize(pixelSize);
}

Font::~Font() {
    // The face belongs to the library, so it is released first.
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->library);
    delete impl_;
}

void Font::setPixelSize(int pixelSize) {
    if (FT_Set_Pixel_Sizes(impl_->face, 0, pixelSize) != 0) throw std::runtime_error("cannot set font size");
}

bool Font::hasGlyph(uint32_t codepoint) const { return FT_Get_Char_Index(impl_->face, codepoint) != 0; }

GlyphBitmap Font::render(uint32_t codepoint) const {
    // For a character the font lacks the index is 0, and the font's missing-glyph shape is drawn
    // instead of an error; hasGlyph tells the two cases apart.
    const FT_UInt index = FT_Get_Char_Index(impl_->face, codepoint);
    if (FT_Load_Glyph(impl_->face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
        throw std::runtime_error("cannot render glyph " + std::to_string(codepoint));
    const FT_GlyphSlot slot = impl_->face->glyph;
    GlyphBitmap g;
    g.width = static_cast<int>(slot->bitmap.width);
    g.rows = static_cast<int>(slot->bitmap.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // FreeType gives the advance in 1/64 pixel: 672 becomes 10.5.
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
    // Rows in the slot lie pitch bytes apart, which may differ from the width, while coverage is
    // packed without gaps.
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[static_cast<size_t>(y) * g.width + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    return g;
}

}  // namespace datagen
