// Glyph measuring of the bitmap font on small hand-made atlases, and on an atlas file loaded
// by the font itself.
#include "demo/bitmapfont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/glwindow.h"
#include "support/pngwriter.h"
#include "support/tempdir.h"

namespace {

// A 16 x 16 grid of cells of cell x cell pixels, all transparent.
struct Atlas {
    explicit Atlas(int cell) : size(cell * 16), cell(cell), pixels(static_cast<size_t>(size) * size, 0x00FFFFFF) {}
    void set(int c, int x, int y, std::uint32_t argb = 0xFF000000) {
        pixels[static_cast<size_t>((c / 16) * cell + y) * size + (c % 16) * cell + x] = argb;
    }
    int size, cell;
    std::vector<std::uint32_t> pixels;
};

TEST(BitmapFont, GlyphWidthIsTheRightmostInkedColumn) {
    Atlas atlas(8);
    atlas.set('A', 5, 0);
    atlas.set('A', 2, 7);
    atlas.set('i', 0, 3);              // ink only in the first column: width 0
    atlas.set('w', 7, 7);              // ink in the last column of the last row
    atlas.set('~', 6, 1, 0x01000000);  // faintest alpha still counts
    atlas.set('.', 4, 4, 0x00FFFFFF);  // colour without alpha does not
    atlas.set(255, 3, 7);              // last cell of the grid
    const auto widths = demo::BitmapFont::measureGlyphs(atlas.pixels.data(), atlas.size, atlas.size);
    // clang-format off
    const struct {
        int c;
        int width;
    } cases[] = {
        {'A', 5},
        {'i', 0},
        {'w', 7},
        {'~', 6},
        {'.', 4},
        {' ', 4},
        {0, 4},
        {255, 3},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(widths[c.c], c.width) << "character " << c.c;
}

TEST(BitmapFont, CellsOfAnAtlasNotAMultipleOf16StayInsideTheImage) {
    // 70 pixels wide: cells of 4 columns, the last 6 columns belong to no cell.
    const int width = 70, height = 64;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    pixels[static_cast<size_t>(4 * 15 + 0) * width + 4 * 15 + 2] = 0xFF000000;  // cell 255, column 2
    pixels[static_cast<size_t>(0) * width + 68] = 0xFF000000;                   // outside every cell
    const auto widths = demo::BitmapFont::measureGlyphs(pixels.data(), width, height);
    EXPECT_EQ(widths[255], 2);
    EXPECT_EQ(widths[15], 2);  // empty cell: half of 4
}

class BitmapFontFile : public support::GLTest {};

// 768 = 48 x 16 is not a power of two: the mipmap builder scales the texture to 1024 x 1024,
// while the widths must come from the 768 x 768 picture.
TEST_F(BitmapFontFile, AtlasWhoseSideIsNotAPowerOfTwoIsMeasuredOnThePicture) {
    const int cell = 48, size = 16 * cell;
    std::vector<std::uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    auto ink = [&](int c, int x, int y) {
        rgba[(static_cast<size_t>((c / 16) * cell + y) * size + (c % 16) * cell + x) * 4 + 3] = 255;
    };
    ink('A', 40, 10);
    ink('i', 0, 47);
    ink(255, 47, 47);  // the file's last pixel: the atlas's last row is the file's last row
    support::TempDir dir;
    const std::string atlas = dir.write("atlas.png", support::pngBytes(size, size, support::PngColour::rgba, rgba));

    const demo::BitmapFont font(atlas, "data/tex/font2.jpg");
    EXPECT_EQ(font.cellWidth(), cell);
    EXPECT_EQ(font.cellHeight(), cell);
    // clang-format off
    const struct {
        int c;
        int width;
    } cases[] = {
        {'A', 40},
        {'i', 0},
        {255, 47},
        {' ', 24},
        {0, 24},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(font.glyphWidths()[c.c], c.width) << "character " << c.c;
}

}  // namespace
