// Renders single characters of a TrueType font to antialiased coverage bitmaps through
// FreeType, for the glyph atlas and the titles of the loading picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct GlyphBitmap {
    int width = 0, rows = 0;  // size of the coverage bitmap in pixels
    int left = 0, top = 0;    // bitmap origin relative to the pen on the baseline (top is up)
    float advance = 0;        // pen advance in pixels
    std::vector<uint8_t> coverage;
    uint8_t at(int x, int y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

class Font {
public:
    Font(const std::string& path, int pixelSize);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    void setPixelSize(int pixelSize);
    bool hasGlyph(uint32_t codepoint) const;
    GlyphBitmap render(uint32_t codepoint) const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace datagen
