// Generates the tunnel's pictures: data/tex/tex13.jpg, the wall of the tube (dark riveted
// plates between glowing seams; it tiles in both directions because the tube repeats it across
// each face and scrolls it along the flight), and data/tex/particle2.png, the soft round sprite
// of the particle swarm (white, its alpha falling smoothly to 0 at the rim). Fixed seeds: the
// files are the same on every run.
//
// Usage: gentunnel OUTDIR   (writes OUTDIR/tex13.jpg, particle2.png)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "noise.h"
#include "pixmap.h"

namespace {

using datagen::Pixmap;
using datagen::Rgba;

// Distance from c to the nearest multiple of period, on a ring of the picture's size.
double seamDistance(double c, double period) {
    const double m = std::fmod(c, period);
    return std::min(m, period - m);
}

Pixmap makeWall() {
    const int size = 256;
    Pixmap p(size, size);
    const datagen::TileNoise coarse(8, 0x7431);
    const datagen::TileNoise fine(64, 0x7432);
    datagen::Rng rng(0x7433);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size, v = (y + 0.5) / size;
            // Plates: brushed dark steel with a blue cast.
            const double grain = 0.5 + 0.3 * coarse.atUnit(u, v) + 0.2 * fine.atUnit(u, v * 0.25 + u);
            double r = 0.07 + 0.06 * grain, g = 0.09 + 0.07 * grain, b = 0.14 + 0.10 * grain;
            // Main seams every 128 pixels glow cyan; thin seams every 64 glow amber.
            const double main = std::min(seamDistance(x + 0.5, 128), seamDistance(y + 0.5, 128));
            const double thin = std::min(seamDistance(x + 0.5, 64), seamDistance(y + 0.5, 64));
            const double mainGlow = std::exp(-main * main / 6.0) + 0.35 * std::exp(-main / 9.0);
            const double thinGlow = thin < main ? 0.7 * std::exp(-thin * thin / 2.0) : 0;
            r += 0.25 * mainGlow + 0.95 * thinGlow;
            g += 0.85 * mainGlow + 0.55 * thinGlow;
            b += 1.00 * mainGlow + 0.15 * thinGlow;
            // Rivets along the plates' edges, 16 pixels apart, 10 in from the main seams.
            const double rx = seamDistance(x + 0.5 - 10, 128), ry = seamDistance(y + 0.5 - 8, 16);
            const double rivet = std::exp(-(rx * rx + ry * ry) / 3.0);
            r += 0.35 * rivet, g += 0.4 * rivet, b += 0.45 * rivet;
            p.at(x, y) = Rgba{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1};
        }
    }
    // Scattered status lights on the plates, each a small hot dot with a halo.
    for (int i = 0; i < 10; ++i) {
        const double cx = rng.range(20, 108) + 128 * (i % 2), cy = rng.range(0, size);
        const bool warm = rng.uniform() < 0.5;
        for (int dy = -8; dy <= 8; ++dy) {
            for (int dx = -8; dx <= 8; ++dx) {
                const int x = (static_cast<int>(cx) + dx + size) % size, y = (static_cast<int>(cy) + dy + size) % size;
                const double k = std::exp(-(dx * dx + dy * dy) / 5.0);
                Rgba& c = p.at(x, y);
                c.r += static_cast<float>(k * (warm ? 1.0 : 0.4));
                c.g += static_cast<float>(k * (warm ? 0.5 : 1.0));
                c.b += static_cast<float>(k * (warm ? 0.2 : 0.8));
            }
        }
    }
    return p;
}

Pixmap makeSprite() {
    const int size = 64;
    Pixmap p(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
            const double d = std::min(1.0, std::sqrt(dx * dx + dy * dy));
            // A hot core a third of the sprite wide in a faint halo that reaches exactly 0 at the
            // rim: hundreds of them overlapping on a logo's strokes still leave the strokes legible.
            const double halo = (1 - d * d) * (1 - d * d);
            const double a = std::min(1.0, 0.12 * halo + 0.9 * std::exp(-d * d * 14));
            p.at(x, y) = Rgba{1, 1, 1, static_cast<float>(a)};
        }
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gentunnel OUTDIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    try {
        makeWall().writeJpeg(dir + "/tex13.jpg", 90);
        makeSprite().writePng(dir + "/particle2.png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gentunnel: %s\n", e.what());
        return 1;
    }
    return 0;
}
