// Generates the pictures of the orange glow and the closing scenes: data/tex/hex_r.jpg (the
// hexagon pattern the glow lights, tiling), data/tex/orangegrain.jpg (a fine tiling grain) and
// data/tex/logofinal.png (the closing logo, 4:3 with alpha: the group's name over the title).
// Every random value comes from fixed seeds, so the files are the same on every run.
//
// Usage: genscenes OUTDIR   (writes OUTDIR/hex_r.jpg, orangegrain.jpg, logofinal.png)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "glyphs.h"
#include "mask.h"
#include "noise.h"
#include "pixmap.h"

namespace {

using datagen::Mask;
using datagen::Pixmap;

const char* BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// A value in [0, 1) per hexagon of the tile, from its wrapped column and row.
float cellValue(int column, int row) {
    datagen::Rng rng(0x4E7A0000ull + static_cast<uint64_t>(column) * 131 + static_cast<uint64_t>(row));
    return static_cast<float>(rng.uniform());
}

// Flat-topped hexagons of circumradius 1: 8 columns 1.5 apart by 4 rows sqrt(3) apart, odd
// columns shifted half a row, make a tile of 12 x 4 sqrt(3) that repeats without a seam. The
// square picture stretches that tile; the shader samples it with the inverse stretch.
// r: the edges as thin bright lines, g: the hexagonal distance from the cell centre (0 at the
// centre, 1 on the edge), b: a value per cell.
Pixmap makeHexagons() {
    constexpr int S = 512, columns = 8, rows = 4;
    const float sqrt3 = std::sqrt(3.0f), apothem = sqrt3 / 2;
    const float tileW = 1.5f * columns, tileH = sqrt3 * rows;
    Pixmap pic(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float X = (x + 0.5f) / S * tileW, Y = (y + 0.5f) / S * tileH;
            const int c0 = static_cast<int>(std::floor(X / 1.5f));
            float best = 1e9f;
            int bestColumn = 0, bestRow = 0;
            for (int c = c0 - 1; c <= c0 + 1; ++c) {
                const float shift = (((c % 2) + 2) % 2) * 0.5f;
                const int r0 = static_cast<int>(std::floor(Y / sqrt3 - shift));
                for (int r = r0 - 1; r <= r0 + 1; ++r) {
                    const float dx = X - 1.5f * c, dy = Y - sqrt3 * (r + shift);
                    // The hexagonal norm: the largest projection on the three edge normals.
                    const float h = std::max(
                        {std::fabs(dy), std::fabs(dx * apothem + dy * 0.5f), std::fabs(dx * apothem - dy * 0.5f)});
                    if (h < best) {
                        best = h;
                        bestColumn = ((c % columns) + columns) % columns;
                        bestRow = ((r % rows) + rows) % rows;
                    }
                }
            }
            const float toEdge = apothem - best;
            const float line = smoothstep(0.075f, 0.02f, toEdge) + 0.25f * smoothstep(0.2f, 0.06f, toEdge);
            pic.at(x, y) = {clamp01(line), clamp01(best / apothem), cellValue(bestColumn, bestRow), 1};
        }
    return pic;
}

// Grey grain around the middle: single-pixel noise softened a little, over a faint mottle,
// blurred across the edges so that it tiles.
Pixmap makeGrain() {
    constexpr int S = 256;
    Mask fine(S, S);
    datagen::Rng rng(0x0A4A1);
    for (float& v : fine.v) v = static_cast<float>(rng.gauss());
    Mask soft = fine;
    blur(soft, 1, true);
    const datagen::TileFbm mottle(8, 3, 0.55, 31);
    Pixmap pic(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const double u = (x + 0.5) / S, v = (y + 0.5) / S;
            const float g = 0.5f + 0.09f * fine.at(x, y) + 0.25f * soft.at(x, y) + 0.08f * mottle.at(u, v);
            pic.at(x, y) = {clamp01(g), clamp01(g), clamp01(g), 1};
        }
    return pic;
}

// 4:3, transparent around the text. The name and the title are white, with a soft dark shade
// behind them so that they read over the bright balls; the demo draws the picture at 1.5 times
// full brightness, so only the white letters bloom. The text stays inside the middle three
// quarters of the height, which is what a 16:9 screen shows of a 4:3 picture as wide as it.
Pixmap makeLogo() {
    constexpr int W = 1024, H = 768;
    datagen::Font nameFont(BOLD_FONT, 64);
    datagen::Font titleFont(BOLD_FONT, 210);
    Mask letters(W, H);
    drawString(letters, nameFont, U"velkorn", W / 2.0f, 290, 18);
    drawString(letters, titleFont, U"ql-01", W / 2.0f, 500, 6);
    Mask shade = letters;
    blur(shade, 9, false);
    Pixmap pic(W, H, {1, 1, 1, 0});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float l = letters.at(x, y), s = clamp01(shade.at(x, y) * 1.4f);
            const float a = l + (1 - l) * 0.55f * s;
            // Colour of the shade where it shows, white where the letters are; the unpremultiplied
            // colour keeps filtering from darkening the letter edges.
            const float k = a > 0 ? l / a : 1;
            pic.at(x, y) = {0.05f + 0.95f * k, 0.03f + 0.97f * k, 0.02f + 0.98f * k, a};
        }
    return pic;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    try {
        makeHexagons().writeJpeg(dir + "/hex_r.jpg", 92);
        makeGrain().writeJpeg(dir + "/orangegrain.jpg", 92);
        makeLogo().writePng(dir + "/logofinal.png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "genscenes: %s\n", e.what());
        return 1;
    }
    return 0;
}
