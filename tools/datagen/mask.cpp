// Mask blurring and text coverage; see mask.h.
#include "mask.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace datagen {

// Softens a mask with repeated box averages and stamps lines of text into it, both in place. blur
// works along the rows and then the columns through one shared line buffer, while drawString
// measures the whole string before it places a glyph, since centring needs the total width.
void blur(Mask& m, int radius, bool wrap) {
    std::vector<float> line;
    auto pass = [&](int n, int count, const std::function<float&(int, int)>& px) {
        line.resize(n);
        for (int k = 0; k < count; ++k) {
            for (int it = 0; it < 3; ++it) {
                // Averages are read from this copy, so values already written back do not feed
                // into their neighbours in the same pass.
                for (int i = 0; i < n; ++i) line[i] = px(k, i);
                for (int i = 0; i < n; ++i) {
                    float sum = 0;
                    for (int d = -radius; d <= radius; ++d) {
                        int j = i + d;
                        if (wrap)
                            j = ((j % n) + n) % n;
                        else if (j < 0 || j >= n)
                            continue;
                        sum += line[j];
                    }
                    // Without wrap, cells outside count as zero but the divisor stays the same, so
                    // values fade at the border: a row of ones at radius 1 has 2/3 at its ends
                    // after one pass.
                    px(k, i) = sum / static_cast<float>(2 * radius + 1);
                }
            }
        }
    };
    pass(m.w, m.h, [&](int y, int x) -> float& { return m.at(x, y); });
    pass(m.h, m.w, [&](int x, int y) -> float& { return m.at(x, y); });
}

void drawString(Mask& m, Font& font, const std::u32string& text, float centreX, int baseline, float tracking) {
    std::vector<GlyphBitmap> glyphs;
    float total = 0;
    for (char32_t c : text) {
        glyphs.push_back(font.render(c));
        total += glyphs.back().advance + tracking;
    }
    // No tracking follows the last glyph: two advances of 10 with tracking 2 make 22, so the pen
    // starts 11 left of centreX.
    total -= tracking;
    float pen = centreX - total / 2;
    for (const auto& g : glyphs) {
        const int ox = static_cast<int>(std::lround(pen)) + g.left, oy = baseline - g.top;
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                const int px = ox + x, py = oy + y;
                if (px < 0 || py < 0 || px >= m.w || py >= m.h) continue;
                // The maximum keeps overlapping glyphs from adding up beyond full coverage or
                // erasing each other.
                m.at(px, py) = std::max(m.at(px, py), g.at(x, y) / 255.0f);
            }
        pen += g.advance + tracking;
    }
}

}  // namespace datagen
