// Checks the committed data files the demo reads: they decode with the libraries the program
// uses (DevIL, libvorbisfile) and have the properties the drawing and the music timing rely on
// (atlas cells and glyph measures, seamless tiling, 110 BPM pulse seen by the loudness follower).
#include <gtest/gtest.h>

#include <IL/il.h>
#include <vorbis/vorbisfile.h>

#include "audio/musicgraph.h"
#include "demo/bitmapfont.h"
#include "audio/offlinerenderer.h"
#include "audio/oggbuffer.h"
#include "audio/oggfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string DATA = std::string(QL_SOURCE_DIR) + "/data/";

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // first row of the file first
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    float luma(int x, int y) const {
        const uint8_t* p = at(x, y);
        return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
    }
};

Picture load(const std::string& path) {
    static const bool ready = [] {
        ilInit();
        return true;
    }();
    (void)ready;
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    Picture pic;
    if (ilLoadImage(path.c_str()) && ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE)) {
        pic.width = ilGetInteger(IL_IMAGE_WIDTH);
        pic.height = ilGetInteger(IL_IMAGE_HEIGHT);
        const uint8_t* data = ilGetData();
        pic.rgba.assign(data, data + static_cast<size_t>(pic.width) * pic.height * 4);
    }
    while (ilGetError() != IL_NO_ERROR) {}
    ilDeleteImages(1, &name);
    return pic;
}

// The font's own measure of every glyph, on the atlas as the test loaded it.
demo::BitmapFont::GlyphWidths glyphWidths(const Picture& atlas) {
    std::vector<std::uint32_t> words(static_cast<size_t>(atlas.width) * atlas.height);
    std::memcpy(words.data(), atlas.rgba.data(), words.size() * 4);
    return demo::BitmapFont::measureGlyphs(words.data(), atlas.width, atlas.height);
}

// Bounding box of the clearly visible ink (alpha above 1) of a cell, in cell coordinates.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};
Box inkBox(const Picture& atlas, int c) {
    const int cw = atlas.width / 16, ch = atlas.height / 16;
    Box b;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (atlas.at(cw * (c % 16) + x, ch * (c / 16) + y)[3] > 1) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

TEST(GlyphAtlas, CellsHoldWhiteAntialiasedGlyphsInsideTheirPadding) {
    const Picture atlas = load(DATA + "tex/kelso_bold2.png");
    ASSERT_GT(atlas.width, 0) << "kelso_bold2.png does not decode";
    EXPECT_EQ(atlas.width % 16, 0);
    EXPECT_EQ(atlas.height % 16, 0);
    const int cw = atlas.width / 16, ch = atlas.height / 16;

    size_t partial = 0;
    for (size_t i = 0; i < atlas.rgba.size(); i += 4) {
        const uint8_t* p = &atlas.rgba[i];
        if (p[3] != 0) {
            EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << "pixel " << i / 4;
        }
        partial += p[3] > 0 && p[3] < 255;
    }
    EXPECT_GT(partial, 10000u) << "glyph edges should be antialiased";

    for (int c = 0; c < 256; ++c) {
        const bool printable = (c >= 33 && c <= 126) || (c >= 161 && c <= 255);
        const Box b = inkBox(atlas, c);
        EXPECT_EQ(b.empty(), !printable) << "cell " << c;
        if (b.empty()) continue;
        // Ink starts at one fixed column, so letters are evenly spaced by the measuring rule, and
        // keeps clear of the cell border so mipmaps do not mix neighbouring cells.
        EXPECT_EQ(b.left, 4) << "cell " << c;
        EXPECT_LE(b.right, cw - 4) << "cell " << c;
        EXPECT_GE(b.top, 2) << "cell " << c;
        EXPECT_LE(b.bottom, ch - 3) << "cell " << c;
    }
}

TEST(GlyphAtlas, MeasuredWidthsFollowTheLetterShapes) {
    const Picture atlas = load(DATA + "tex/kelso_bold2.png");
    ASSERT_GT(atlas.width, 0);
    const int cw = atlas.width / 16;
    struct Case {
        int c;
        int lo, hi;
    };
    // clang-format off
    const Case cases[] = {
        {'i', 8, 12},
        {'l', 8, 12},
        {'m', 40, 50},
        {'W', 44, 56},
        {'0', 25, 33},
        {'A', 30, 40},
        {'!', 8, 13},
        {'.', 8, 13},
        {' ', 12, 18},
        {160, 12, 18},
        {0, cw / 2, cw / 2},
        {10, cw / 2, cw / 2},
        {127, cw / 2, cw / 2},
    };
    // clang-format on
    const auto widths = glyphWidths(atlas);
    for (const Case& k : cases) {
        const int w = widths[k.c];
        EXPECT_GE(w, k.lo) << "byte " << k.c;
        EXPECT_LE(w, k.hi) << "byte " << k.c;
    }
    // Same baseline for every letter: flat-bottomed capitals, digits and lower case end on one row,
    // descenders go below it and the capitals are centred in the cell.
    const int base = inkBox(atlas, 'H').bottom;
    for (int c : {'E', 'L', 'Z', 'x', 'z', '1', 'k'}) EXPECT_EQ(inkBox(atlas, c).bottom, base) << char(c);
    for (int c : {'g', 'p', 'q', 'y', 'j'}) EXPECT_GT(inkBox(atlas, c).bottom, base + 5) << char(c);
    const Box h = inkBox(atlas, 'H');
    EXPECT_NEAR((h.top + h.bottom) / 2.0, atlas.height / 32.0, 3.0);
}

// Mean brightness difference across the wrap-around seam (last row or column against the first)
// compared with that across the edges inside the picture. JPEG codes 8 × 8 blocks apart, so only
// block edges are compared; the seam is one too. The paper tiles at about 1.0; joining two of its
// columns a third of the picture apart, as a picture that does not tile would, gives about 1.8.
double seamRatio(const Picture& p, bool vertical) {
    double seam = 0, inner = 0;
    int innerCount = 0;
    const int n = vertical ? p.width : p.height, m = vertical ? p.height : p.width;
    for (int i = 0; i < n; ++i) {
        auto px = [&](int j) { return vertical ? p.luma(i, j) : p.luma(j, i); };
        seam += std::fabs(px(m - 1) - px(0));
        for (int j = 8; j < m; j += 8, ++innerCount) inner += std::fabs(px(j) - px(j - 1));
    }
    return (seam / n) / (inner / innerCount);
}

TEST(Pictures, HaveTheirSizesToneAndTiling) {
    struct Case {
        const char* file;
        int width, height;
        float lumaLo, lumaHi;
        bool tiles;
    };
    // clang-format off
    const Case cases[] = {
        {"tex/loading.jpg", 1024, 768, 0.02f, 0.15f, false},
        {"tex/paper.jpg", 1024, 1024, 0.85f, 0.97f, true},
        {"tex/font2.jpg", 256, 256, 0.75f, 0.98f, true},
        {"tex/hex_r.jpg", 512, 512, 0.3f, 0.7f, true},
        {"tex/orangegrain.jpg", 256, 256, 0.4f, 0.6f, true},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const Picture p = load(DATA + k.file);
        ASSERT_EQ(p.width, k.width);
        ASSERT_EQ(p.height, k.height);
        double sum = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) sum += p.luma(x, y);
        const double mean = sum / (double(p.width) * p.height);
        EXPECT_GE(mean, k.lumaLo);
        EXPECT_LE(mean, k.lumaHi);
        if (k.tiles) {
            EXPECT_LT(seamRatio(p, false), 1.3) << "left/right seam";
            EXPECT_LT(seamRatio(p, true), 1.3) << "top/bottom seam";
        }
    }
}

TEST(Pictures, PaperIsWarmAndLoadingScreenKeepsTheBarBandCalm) {
    const Picture paper = load(DATA + "tex/paper.jpg");
    ASSERT_GT(paper.width, 0);
    double r = 0, g = 0, b = 0;
    for (size_t i = 0; i < paper.rgba.size(); i += 4) {
        r += paper.rgba[i];
        g += paper.rgba[i + 1];
        b += paper.rgba[i + 2];
    }
    EXPECT_GT(r, g);
    EXPECT_GT(g, b * 1.02);

    // The progress bar is drawn in white across the middle (rows 0.46..0.54 of the height); the
    // picture must stay dark there and on its left and right edges, which meet the black border.
    const Picture loading = load(DATA + "tex/loading.jpg");
    ASSERT_GT(loading.width, 0);
    float brightest = 0;
    for (int y = loading.height * 46 / 100; y < loading.height * 54 / 100; ++y)
        for (int x = 0; x < loading.width; ++x) brightest = std::max(brightest, loading.luma(x, y));
    EXPECT_LT(brightest, 0.3f);
    for (int y = 0; y < loading.height; ++y) {
        EXPECT_LT(loading.luma(0, y), 0.03f) << "row " << y;
        EXPECT_LT(loading.luma(loading.width - 1, y), 0.03f) << "row " << y;
    }
}

TEST(Pictures, FinalLogoIsFourByThreeWithItsTextInsideWhatAWideScreenShows) {
    // The logo is drawn as wide as the screen: at 16:9 only rows 96..671 of 768 are on screen.
    const Picture logo = load(DATA + "tex/logofinal.png");
    ASSERT_EQ(logo.width, 1024);
    ASSERT_EQ(logo.height, 768);
    int opaque = 0, outside = 0;
    for (int y = 0; y < logo.height; ++y)
        for (int x = 0; x < logo.width; ++x) {
            const uint8_t* p = logo.at(x, y);
            if (p[3] == 255 && p[0] == 255 && p[1] == 255 && p[2] == 255) ++opaque;
            if ((y < 96 || y >= 672) && p[3] > 8) ++outside;
        }
    EXPECT_GT(opaque, 20000) << "white letters";
    EXPECT_EQ(outside, 0) << "pixels a 16:9 screen cuts off";
    EXPECT_EQ(logo.at(0, 0)[3], 0);
    EXPECT_EQ(logo.at(1023, 767)[3], 0);
}

// The demo's own graph (music player -> loudness follower -> sink) rendered offline: the
// follower's level after each 64-frame block, as the effects read it.
std::vector<float> followerLevels(const std::string& path, size_t frames) {
    audio::OGGFile file(path);
    audio::OGGBuffer buffer(file);
    audio::MusicGraph graph(buffer);
    audio::OfflineRenderer renderer;
    graph.playThrough(renderer.dac());
    std::vector<float> level(frames / 64);
    std::int16_t block[64 * 2];
    for (float& l : level) {
        renderer.render(block, 64);
        l = graph.follower.level();
    }
    return level;
}

TEST(Pictures, FiguresAreWhiteCutOutsStandingOnTheBottomWithClearEdges) {
    for (const char* name : {"silhouette1", "silhouette2", "silhouette3", "silhouette4", "chocopaf"}) {
        SCOPED_TRACE(name);
        const Picture pic = load(DATA + "tex/" + name + ".png");
        ASSERT_EQ(pic.width, 256);
        ASSERT_EQ(pic.height, 256);
        int top = pic.height, bottom = -1, opaque = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const uint8_t* p = pic.at(x, y);
                // White everywhere, so the vertex colour alone tints the figure and filtering never
                // darkens its rim.
                ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << x << ", " << y;
                const bool edge = x == 0 || y == 0 || x == pic.width - 1 || y == pic.height - 1;
                if (edge) {
                    ASSERT_EQ(p[3], 0) << "clamp-to-edge would smear " << x << ", " << y;
                }
                if (p[3] > 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ++opaque;
                }
            }
        // Feet on the bottom row of the margin (the second paper scene stands them on its ledge),
        // head near the top, and enough ink to read at 40 pixels high.
        EXPECT_GE(bottom, 248);
        EXPECT_LE(top, 24);
        EXPECT_GT(opaque, 256 * 256 / 12);
    }
    // The orange walker's last picture has a hole where the scene draws its black dot: centre
    // 0.475 x 0.25 of the picture, radius 0.11 of its size; the ring round it is solid.
    const Picture round = load(DATA + "tex/silhouette4.png");
    ASSERT_EQ(round.width, 256);
    const double cx = 0.475 * 256, cy = 0.25 * 256;
    for (int k = 0; k < 72; ++k) {
        const double a = 2 * 3.14159265358979 * k / 72;
        auto alphaAt = [&](double r) {
            return round.at(static_cast<int>(cx + r * std::cos(a)), static_cast<int>(cy + r * std::sin(a)))[3];
        };
        EXPECT_EQ(alphaAt(0.11 * 256), 0) << "the dot's rim at angle " << k * 5;
        EXPECT_EQ(alphaAt(0.05 * 256), 0) << "inside the hole at angle " << k * 5;
        EXPECT_EQ(alphaAt(0.155 * 256), 255) << "the ring at angle " << k * 5;
    }
}

TEST(Music, IsLongEnoughNeverAtFullScaleAndPulsesOnTheIntroHits) {
    const std::string path = DATA + "music/drefin_orange_guy.ogg";
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0) << path;
    const vorbis_info* info = ov_info(&vf, -1);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->rate, 44100);
    EXPECT_GE(ov_time_total(&vf, -1), 124.4);

    std::vector<float> left, right;
    float** pcm = nullptr;
    int section = 0;
    for (long n; (n = ov_read_float(&vf, &pcm, 4096, &section)) > 0;) {
        left.insert(left.end(), pcm[0], pcm[0] + n);
        right.insert(right.end(), pcm[1], pcm[1] + n);
    }
    ov_clear(&vf);
    ASSERT_GE(left.size(), size_t(124.4 * 44100));

    double sumSq = 0;
    float peak = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        sumSq += double(left[i]) * left[i] + double(right[i]) * right[i];
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    const double rmsDb = 10 * std::log10(sumSq / (2.0 * left.size()));
    EXPECT_LT(peak, 32767.0f / 32768.0f) << "a sample at full scale";
    EXPECT_GT(peak, 0.5f);
    EXPECT_GT(rmsDb, -24.0);
    EXPECT_LT(rmsDb, -10.0);

    // On each hit of the intro (beats 0-24, one per beat) the level must pass 0.8 within 80 ms of
    // the beat (the opening scene spawns its ripples on that) and drop well below it before the
    // next beat, so that every hit spawns its own ripple.
    const std::vector<float> level = followerLevels(path, left.size());
    const double beat = 60.0 / 110.0;
    auto block = [](double seconds) { return static_cast<size_t>(seconds * 44100 / 64); };
    for (int b = 0; b < 24; ++b) {
        const double t = b * beat;
        const size_t from = block(std::max(0.0, t - 0.02)), to = block(t + 0.08);
        const float top = *std::max_element(level.begin() + from, level.begin() + to);
        const float low = *std::min_element(level.begin() + block(t + 0.6 * beat), level.begin() + block(t + beat));
        EXPECT_GT(top, 0.8f) << "beat " << b;
        EXPECT_LT(low, 0.6f) << "beat " << b;
    }
}

}  // namespace
