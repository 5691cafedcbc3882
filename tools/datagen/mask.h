// Single-channel float pictures for the generators: coverage of text and shapes, blurred into
// halos and shadows before they are painted into a Pixmap.
#pragma once

#include <string>
#include <vector>

#include "glyphs.h"

namespace datagen {

struct Mask {
    int w, h;
    std::vector<float> v;
    Mask(int width, int height) : w(width), h(height), v(static_cast<size_t>(width) * height, 0.0f) {}
    float& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
    float at(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
};

// Three box passes approximate a Gaussian; `wrap` blurs across the edges of a tile.
void blur(Mask& m, int radius, bool wrap);

// Draws a string into a coverage mask, centred on centreX, with extra tracking between letters.
void drawString(Mask& m, Font& font, const std::u32string& text, float centreX, int baseline, float tracking);

}  // namespace datagen
