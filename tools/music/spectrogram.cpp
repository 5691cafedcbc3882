// Columns are spectra of 4096-frame windows, rows are log-spaced from 30 Hz to 16 kHz (each row
// takes the loudest bin it covers, so thin partials stay visible), colours run from black through
// violet and orange to pale yellow over -96..-6 dBFS.
#include "spectrogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis.h"
#include "audio/constants.h"
#include "glyphs.h"
#include "pixmap.h"

namespace music {

namespace {

// Turns a mono mix and a list of loudness levels into one annotated picture. The spectrum and the
// level lane are painted first by plain assignment; ticks, section lines, labels and frequency
// marks go on top, so that order has to stay. Columns step by a whole number of frames, while
// marks are placed by time over the file's length. The finished pixmap is written in one go at the
// end.
constexpr int WIDTH = 1600;
constexpr int TITLE_ROWS = 22;
constexpr int SPECTRUM_ROWS = 420;
constexpr int GAP_ROWS = 6;
constexpr int LEVEL_ROWS = 70;
constexpr int HEIGHT = TITLE_ROWS + SPECTRUM_ROWS + GAP_ROWS + LEVEL_ROWS + 4;
constexpr double LOW_HZ = 30.0, HIGH_HZ = 16000.0;
constexpr float FLOOR_DB = -96.0f, TOP_DB = -6.0f;
const char* const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Finds the first stop at or above t and mixes linearly from the one before. A level of -51 dB
// arrives as t = 0.5, between the stops at 0.3 and 0.55, so u = 0.8 and red is 0.25 + 0.8 * 0.5 =
// 0.65.
datagen::Rgba heat(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    struct Stop {
        float at, r, g, b;
    };
    static const Stop stops[] = {{0.0f, 0.0f, 0.0f, 0.02f},
                                 {0.3f, 0.25f, 0.04f, 0.45f},
                                 {0.55f, 0.75f, 0.15f, 0.4f},
                                 {0.78f, 0.98f, 0.5f, 0.1f},
                                 {1.0f, 1.0f, 0.97f, 0.75f}};
    for (int i = 1; i < 5; ++i) {
        if (t <= stops[i].at) {
            const float u = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return {stops[i - 1].r + u * (stops[i].r - stops[i - 1].r),
                    stops[i - 1].g + u * (stops[i].g - stops[i - 1].g),
                    stops[i - 1].b + u * (stops[i].b - stops[i - 1].b), 1.0f};
        }
    }
    // The clamp keeps numbers at or below the last stop, so only a NaN, which fails each
    // comparison, gets here and shows white.
    return {1, 1, 1, 1};
}

void blend(datagen::Pixmap& p, int x, int y, datagen::Rgba c, float alpha) {
    // Pixels off the picture are dropped, so section lines and labels that run over the edge need
    // no check by the caller.
    if (x < 0 || y < 0 || x >= p.width() || y >= p.height()) return;
    datagen::Rgba& d = p.at(x, y);
    d.r += (c.r - d.r) * alpha;
    d.g += (c.g - d.g) * alpha;
    d.b += (c.b - d.b) * alpha;
}

void text(datagen::Pixmap& p, datagen::Font& font, const std::string& s, int x, int baseline, datagen::Rgba c) {
    // The pen keeps any fraction of the advances and is cut to a whole pixel only for drawing, so
    // rounding doesn't add up along a label.
    float pen = float(x);
    for (unsigned char ch : s) {
        const datagen::GlyphBitmap g = font.render(ch);
        for (int gy = 0; gy < g.rows; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                blend(p, int(pen) + g.left + gx, baseline - g.top + gy, c, g.at(gx, gy) / 255.0f);
        pen += g.advance;
    }
}

}  // namespace

void drawSpectrogram(const std::vector<float>& mono, const std::vector<float>& level, const std::string& path,
                     const std::vector<std::string>& inputs) {
    datagen::Pixmap p(WIDTH, HEIGHT, {0.06f, 0.06f, 0.07f, 1.0f});
    const double seconds = double(mono.size()) / RATE;
    // Rounding the hop up keeps the columns within the width: 1,600,000 frames give a hop of 1001
    // and about 1599 steps.
    const std::size_t hop = std::max<std::size_t>(1, mono.size() / WIDTH + 1);
    const Spectrum s = spectrum(mono, hop);
    const double binHz = RATE / (2.0 * s.bins);
    auto xOf = [&](double t) { return int(std::lround(t / seconds * (WIDTH - 1))); };

    for (int x = 0; x < WIDTH && x < int(s.columnsDb.size()); ++x) {
        const std::vector<float>& column = s.columnsDb[std::size_t(x)];
        for (int row = 0; row < SPECTRUM_ROWS; ++row) {
            // Row 0 is the top, the highest frequency.
            const double u0 = double(SPECTRUM_ROWS - row - 1) / SPECTRUM_ROWS,
                         u1 = double(SPECTRUM_ROWS - row) / SPECTRUM_ROWS;
            const double f0 = LOW_HZ * std::pow(HIGH_HZ / LOW_HZ, u0), f1 = LOW_HZ * std::pow(HIGH_HZ / LOW_HZ, u1);
            // Starting at bin 1 leaves out the constant offset, and k1 >= k0 gives narrow low rows
            // a bin too. With 2048 bins at 44100 Hz a bin is 10.8 Hz wide, so the bottom row, 30
            // to 30.45 Hz, takes bins 2 and 3.
            const int k0 = std::max(1, int(std::floor(f0 / binHz))), k1 = std::max(k0, int(std::ceil(f1 / binHz)));
            float db = FLOOR_DB;
            for (int k = k0; k <= k1 && k < s.bins; ++k) db = std::max(db, column[std::size_t(k)]);
            p.at(x, TITLE_ROWS + row) = heat((db - FLOOR_DB) / (TOP_DB - FLOOR_DB));
        }
    }

    const int levelTop = TITLE_ROWS + SPECTRUM_ROWS + GAP_ROWS;
    for (int x = 0; x < WIDTH; ++x) {
        const double t0 = double(x) / WIDTH * seconds, t1 = double(x + 1) / WIDTH * seconds;
        float top = 0.0f;
        // Both ends count, so neighbouring columns may share a block and a column shorter than a
        // block still finds one.
        for (std::size_t b = std::size_t(t0 * RATE / audio::BLOCK_SIZE);
             b < level.size() && b <= std::size_t(t1 * RATE / audio::BLOCK_SIZE); ++b)
            top = std::max(top, level[b]);
        // Level 0.8 gives h = 55, the height of the dashed line; y <= h lights one row even at
        // level 0.
        const int h = int(std::lround(top * (LEVEL_ROWS - 1)));
        for (int y = 0; y < LEVEL_ROWS; ++y)
            p.at(x, levelTop + LEVEL_ROWS - 1 - y) =
                y <= h ? datagen::Rgba{0.3f, 0.8f, 0.45f, 1} : datagen::Rgba{0.1f, 0.1f, 0.12f, 1};
        if (x % 6 < 3) p.at(x, levelTop + LEVEL_ROWS - 1 - int(std::lround(0.8 * (LEVEL_ROWS - 1)))) = {1, 1, 1, 1};
    }

    // Beat ticks along the top of the spectrum, longer every four beats.
    for (int beat = 0; beat * BEAT_SECONDS < seconds; ++beat) {
        const int x = xOf(beat * BEAT_SECONDS);
        for (int y = 0; y < (beat % 4 == 0 ? 6 : 3); ++y) p.at(x, TITLE_ROWS + y) = {0.8f, 0.8f, 0.8f, 1};
    }
    datagen::Font font(FONT, 13);
    for (const Section& sec : sections()) {
        const int x = xOf(sec.fromBeat * BEAT_SECONDS);
        for (int y = 0; y < HEIGHT; ++y) blend(p, x, y, {1, 1, 1, 1}, y < TITLE_ROWS ? 0.9f : 0.55f);
        char label[64];
        std::snprintf(label, sizeof label, "%s %g", sec.name, sec.fromBeat);
        text(p, font, label, x + 4, 15, {0.95f, 0.95f, 0.9f, 1});
    }
    const int end = xOf(END_BEAT * BEAT_SECONDS);
    for (int y = 0; y < HEIGHT; ++y) blend(p, end, y, {1, 1, 1, 1}, 0.55f);
    for (double hz : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0}) {
        // 1000 Hz lies 0.558 of the way up the log scale, 235 rows of 420, so its mark is at row
        // 184.
        const int row =
            SPECTRUM_ROWS - 1 - int(std::lround(std::log(hz / LOW_HZ) / std::log(HIGH_HZ / LOW_HZ) * SPECTRUM_ROWS));
        char label[16];
        std::snprintf(label, sizeof label, hz >= 1000 ? "%gk" : "%g", hz >= 1000 ? hz / 1000 : hz);
        text(p, font, label, 3, TITLE_ROWS + row + 5, {0.85f, 0.85f, 0.85f, 1});
        for (int x = 34; x < 44; ++x) blend(p, x, TITLE_ROWS + row, {1, 1, 1, 1}, 0.6f);
    }
    p.writePng(path, inputs);
}

// Only the end beat is taken from the code; the ranges and the 0.8 threshold are written out, so a
// change to those values needs the text changed too.
std::string spectrogramLegend() {
    return "Time runs left to right over the whole file; white lines mark the sections (label: name and first "
           "beat) and the end of the demo at beat " +
           std::to_string(int(END_BEAT)) +
           ", ticks along the top every beat. Frequency is logarithmic, "
           "30 Hz to 16 kHz; colour from black (-96 dBFS) to pale yellow (-6 dBFS). The green lane under it is the "
           "loudness follower's level (0 to 1) with the 0.8 ripple threshold dotted.";
}

}  // namespace music
