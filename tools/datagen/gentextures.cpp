// Generates the demo's pictures: data/tex/loading.jpg (the loading screen, 4:3, dark, with the
// title and a calm band across the middle where the progress bar is drawn), data/tex/paper.jpg
// (warm paper grain laid 1:1 over the picture, so it must tile without seams) and
// data/tex/font2.jpg (the tiling fill pattern of the text). Every random value comes from fixed
// seeds, so the files are the same on every run.
//
// Usage: gentextures OUTDIR   (writes OUTDIR/loading.jpg, paper.jpg, font2.jpg)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "glyphs.h"
#include "mask.h"
#include "noise.h"
#include "pixmap.h"

namespace {

using datagen::Mask;
using datagen::Pixmap;
using datagen::Rgba;

constexpr double PI = 3.14159265358979323846;
const char* BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* BOOK_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using datagen::blur;
using datagen::drawString;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

void over(Rgba& d, float r, float g, float b, float a) {
    d.r += (r - d.r) * a;
    d.g += (g - d.g) * a;
    d.b += (b - d.b) * a;
}

Pixmap makeLoading() {
    constexpr int W = 1024, H = 768;
    Pixmap pic(W, H);
    datagen::Rng grain(0x10AD1);
    const float cx = W / 2.0f, cy = H / 2.0f;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float nx = (x + 0.5f) / W, ny = (y + 0.5f) / H;
            // A low warm glow behind the title, fading to black towards every edge so the 4:3 picture
            // melts into the black around it on wide screens.
            const float gx = (x - cx) / H, gy = (y - 0.3f * H) / H;
            const float glow = std::exp(-(gx * gx * 1.3f + gy * gy * 2.2f) / 0.09f);
            const float edge = smoothstep(0.0f, 0.16f, nx) * smoothstep(0.0f, 0.16f, 1 - nx) *
                               smoothstep(0.0f, 0.1f, ny) * smoothstep(0.0f, 0.1f, 1 - ny);
            // Faint ripples spreading from the bar's centre.
            const float r = std::hypot(x - cx, (y - cy) * 1.0f);
            const float ring = std::pow(0.5f + 0.5f * std::cos(2 * float(PI) * r / 72.0f), 24.0f);
            const float ringFade = std::exp(-r / 260.0f) * smoothstep(40.0f, 140.0f, r);
            float R = 0.012f + 0.15f * glow + 0.05f * ring * ringFade;
            float G = 0.010f + 0.062f * glow + 0.022f * ring * ringFade;
            float B = 0.014f + 0.028f * glow + 0.010f * ring * ringFade;
            const float n = static_cast<float>(grain.gauss()) * 0.006f;
            pic.at(x, y) = {(R + n) * edge, (G + n) * edge, (B + n) * edge, 1};
        }

    datagen::Font bold(BOLD_FONT, 200);
    Mask title(W, H);
    drawString(title, bold, U"ql-01", cx, 262, 4);
    Mask halo = title;
    blur(halo, 14, false);
    Mask tight = title;
    blur(tight, 3, false);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Rgba& p = pic.at(x, y);
            const float h = halo.at(x, y), t = tight.at(x, y);
            p.r += 0.55f * h + 0.35f * t;
            p.g += 0.20f * h + 0.12f * t;
            p.b += 0.05f * h + 0.02f * t;
            // The letters: warm white at the top turning to orange towards the baseline.
            const float k = clamp01((y - 100.0f) / 170.0f);
            over(p, 1.0f, 0.97f - 0.27f * k, 0.9f - 0.6f * k, title.at(x, y));
        }

    datagen::Font small(BOLD_FONT, 19);
    Mask upper(W, H);
    drawString(upper, small, U"VELKORN PRESENTS", cx, 78, 7);
    datagen::Font book(BOOK_FONT, 21);
    Mask lower(W, H);
    drawString(lower, book, U"a real-time audiovisual demo", cx, 476, 3);
    Mask foot(W, H);
    datagen::Font tiny(BOOK_FONT, 15);
    drawString(foot, tiny, U"110 bpm  \u00b7  228 beats  \u00b7  best with sound", cx, 690, 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Rgba& p = pic.at(x, y);
            over(p, 0.93f, 0.62f, 0.36f, upper.at(x, y) * 0.9f);
            over(p, 0.72f, 0.70f, 0.68f, lower.at(x, y) * 0.85f);
            over(p, 0.42f, 0.38f, 0.35f, foot.at(x, y) * 0.8f);
        }
    return pic;
}

// Wraps a coordinate into [0, n).
int wrapInt(int i, int n) { return ((i % n) + n) % n; }

Pixmap makePaper() {
    constexpr int S = 1024;
    // Fibres: short, gently curving strokes, most a little darker than the sheet, some lighter;
    // drawn with wrap-around so they cross the tile's edges seamlessly.
    Mask fibres(S, S);
    datagen::Rng rng(0x9A9E5);
    for (int f = 0; f < 5200; ++f) {
        double x = rng.uniform() * S, y = rng.uniform() * S;
        double angle = rng.uniform() * 2 * PI;
        const double u = rng.uniform();
        const double length = 6 + 70 * u * u * u;
        const double bend = rng.gauss() * 0.008;
        const double width = 0.45 + 0.75 * rng.uniform();
        const double strength = rng.uniform() < 0.72 ? -(0.012 + 0.05 * rng.uniform()) : 0.012 + 0.02 * rng.uniform();
        for (double s = 0; s < length; s += 0.7) {
            // Fibres thin out towards their ends.
            const double taper = std::sin(PI * (s + 0.35) / (length + 0.7));
            const double r = width * (0.5 + 0.5 * taper);
            const int x0 = static_cast<int>(std::floor(x - r - 1)), x1 = static_cast<int>(std::ceil(x + r + 1));
            const int y0 = static_cast<int>(std::floor(y - r - 1)), y1 = static_cast<int>(std::ceil(y + r + 1));
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px) {
                    const double d = std::hypot(px + 0.5 - x, py + 0.5 - y);
                    const double cover = std::clamp(r + 0.5 - d, 0.0, 1.0);
                    if (cover <= 0) continue;
                    float& dst = fibres.at(wrapInt(px, S), wrapInt(py, S));
                    const float add = static_cast<float>(strength * cover * taper * 0.55);
                    // Overlapping steps of one fibre must not pile up: keep the strongest touch.
                    if (std::fabs(add) > std::fabs(dst) || (add > 0) != (dst > 0)) dst += add * 0.6f;
                }
            x += std::cos(angle) * 0.7;
            y += std::sin(angle) * 0.7;
            angle += bend + rng.gauss() * 0.012;
        }
    }
    Mask softFibres = fibres;
    blur(softFibres, 1, true);

    const datagen::TileFbm clouds(8, 5, 0.6, 11);   // flocculation: soft clouds 20-130 px
    const datagen::TileFbm tooth(128, 2, 0.6, 12);  // fine tooth of the surface, 4-8 px
    const datagen::TileFbm warmth(3, 3, 0.5, 13);   // slow drift of the tint
    datagen::Rng grain(0x6A41);
    Pixmap paper(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const double u = (x + 0.5) / S, v = (y + 0.5) / S;
            const float c = clouds.at(u, v), t = tooth.at(u, v), w = warmth.at(u, v);
            const float fib = 0.6f * fibres.at(x, y) + 0.4f * softFibres.at(x, y);
            const float lum = 1.0f + 0.02f * c + 0.014f * t + fib + 0.009f * static_cast<float>(grain.gauss());
            paper.at(x, y) = {0.965f * lum * (1 + 0.004f * w), 0.938f * lum, 0.885f * lum * (1 - 0.008f * w), 1};
        }
    return paper;
}

Pixmap makeFill() {
    constexpr int S = 256;
    const datagen::TileFbm streaks(2, 64, 3, 0.6, 21);  // long horizontal brush strokes
    const datagen::TileFbm mottle(4, 4, 0.5, 22);
    datagen::Rng grain(0xF111);
    Pixmap fill(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const double u = (x + 0.5) / S, v = (y + 0.5) / S;
            const float sheen = 0.9f + 0.1f * static_cast<float>(std::cos(2 * PI * v));
            const float lum =
                sheen + 0.06f * streaks.at(u, v) + 0.04f * mottle.at(u, v) + 0.01f * static_cast<float>(grain.gauss());
            fill.at(x, y) = {lum, 0.985f * lum, 0.955f * lum, 1};
        }
    return fill;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    try {
        makeLoading().writeJpeg(dir + "/loading.jpg", 90);
        makePaper().writeJpeg(dir + "/paper.jpg", 88);
        makeFill().writeJpeg(dir + "/font2.jpg", 92);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gentextures: %s\n", e.what());
        return 1;
    }
    return 0;
}
