// Generates the glyph atlas data/tex/kelso_bold2.png: 16 × 16 cells of 64 × 64 pixels, the cell
// of byte value c in row c / 16, column c mod 16 (Latin-1: printable ASCII and U+00A0..U+00FF;
// control codes stay empty). Glyphs are white with antialiased alpha, rendered from DejaVu Sans
// Bold.
//
// The font measures a glyph's advance as the index of the rightmost cell column holding any
// alpha, so each glyph's ink is placed starting at column kLeftPad: the gap between two letters
// is then kLeftPad − 1 pixels whatever their shapes. The space would otherwise count as an empty
// cell (half a cell, far too wide); it carries one pixel of alpha 1/255 at the column that gives
// a normal word gap, invisible on screen.
//
// Usage: genatlas OUT.png [--preview "text" PREVIEW.png]
//   The preview lays the text out exactly as the font's measuring rule does, on grey, to check
//   spacing by eye.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "glyphs.h"
#include "pixmap.h"

namespace {

constexpr int CELL = 64;         // cell size in pixels; the atlas is 1024 × 1024
constexpr int BASELINE = 48;     // baseline row inside the cell: capitals sit centred
constexpr int PIXEL_SIZE = 44;   // nominal font size (em) in pixels
constexpr int LEFT_PAD = 4;      // first ink column
constexpr int RIGHT_LIMIT = 59;  // last column ink may use: mipmaps must not bleed across cells
constexpr int TOP_LIMIT = 2, BOTTOM_LIMIT = 61;
constexpr int SPACE_WIDTH = 14;  // measured width of the space: word gap = 14 + kLeftPad pixels
const char* FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool printable(int c) { return (c >= 33 && c <= 126) || (c >= 161 && c <= 255); }

// Renders c at the largest size up to kPixelSize whose ink fits the cell's safe area.
datagen::GlyphBitmap fitGlyph(datagen::Font& font, int c) {
    for (int size = PIXEL_SIZE; size > 8; --size) {
        font.setPixelSize(size);
        datagen::GlyphBitmap g = font.render(static_cast<uint32_t>(c));
        const bool fits = g.width <= RIGHT_LIMIT - LEFT_PAD + 1 && BASELINE - g.top >= TOP_LIMIT &&
                          BASELINE - g.top + g.rows - 1 <= BOTTOM_LIMIT;
        if (fits) return g;
    }
    throw std::runtime_error("glyph does not fit its cell: " + std::to_string(c));
}

int measuredWidth(const datagen::Pixmap& atlas, int c) {
    const int x0 = CELL * (c % 16), y0 = CELL * (c / 16);
    for (int x = CELL - 1; x >= 0; --x)
        for (int y = 0; y < CELL; ++y)
            if (datagen::toByte(atlas.at(x0 + x, y0 + y).a) != 0) return x;
    return CELL / 2;
}

void writePreview(const datagen::Pixmap& atlas, const std::string& text, const std::string& path) {
    int total = 0;
    for (unsigned char c : text) total += measuredWidth(atlas, c) + 2;
    datagen::Pixmap out(total + 2 * CELL, CELL + 16, {0.35f, 0.33f, 0.3f, 1});
    int pen = CELL;
    for (unsigned char c : text) {
        const int x0 = CELL * (c % 16), y0 = CELL * (c / 16);
        for (int y = 0; y < CELL; ++y)
            for (int x = 0; x < CELL; ++x) {
                const float a = atlas.at(x0 + x, y0 + y).a;
                datagen::Rgba& d = out.at(pen + x, 8 + y);
                d.r += (1.0f - d.r) * a;
                d.g += (1.0f - d.g) * a;
                d.b += (0.95f - d.b) * a;
            }
        pen += measuredWidth(atlas, c);
    }
    out.writePng(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: %s OUT.png [--preview TEXT PREVIEW.png]\n", argv[0]);
        return 2;
    }
    try {
        datagen::Font font(FONT_PATH, PIXEL_SIZE);
        datagen::Pixmap atlas(16 * CELL, 16 * CELL, {1, 1, 1, 0});
        for (int c = 0; c < 256; ++c) {
            if (!printable(c) || !font.hasGlyph(static_cast<uint32_t>(c))) continue;
            const datagen::GlyphBitmap g = fitGlyph(font, c);
            // Find the first column with ink so that it lands exactly on kLeftPad.
            int firstInk = g.width;
            for (int x = 0; x < g.width && firstInk == g.width; ++x)
                for (int y = 0; y < g.rows; ++y)
                    if (g.at(x, y) != 0) {
                        firstInk = x;
                        break;
                    }
            const int ox = CELL * (c % 16) + LEFT_PAD - firstInk;
            const int oy = CELL * (c / 16) + BASELINE - g.top;
            for (int y = 0; y < g.rows; ++y)
                for (int x = firstInk; x < g.width; ++x) atlas.at(ox + x, oy + y).a = g.at(x, y) / 255.0f;
        }
        for (int c : {32, 160}) atlas.at(CELL * (c % 16) + SPACE_WIDTH, CELL * (c / 16)).a = 1.0f / 255.0f;
        atlas.writePng(argv[1]);
        if (argc == 5) writePreview(atlas, argv[3], argv[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "genatlas: %s\n", e.what());
        return 1;
    }
    return 0;
}
