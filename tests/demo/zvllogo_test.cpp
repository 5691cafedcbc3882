// The ZVL reader on small files written at test time: its grammar and every message, the
// cutting of strokes into segments, fitting and flipping, the colours and the random points;
// and the strokes as GL draws them.
#include "demo/zvllogo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gl/shaderprogram.h"
#include "gl/state.h"
#include "support/glwindow.h"
#include "util/colors.h"
#include "util/random.h"
#include "support/tempdir.h"

namespace {

using demo::ZVLLogo;
using util::geometry::vec2f;
using util::geometry::vec4f;

// The message of loading `text` from a file named "logo.zvl", or "" when it loads.
std::string loadError(const std::string& text) {
    support::TempDir dir;
    const std::string file = dir.write("logo.zvl", text);
    try {
        ZVLLogo logo(file);
    } catch (const demo::ZVLException& e) {
        const std::string message = e.what();
        return message.substr(message.find("logo.zvl"));
    }
    return "";
}

struct Loaded {
    explicit Loaded(const std::string& text) : logo(dir.write("logo.zvl", text)) {}
    support::TempDir dir;
    ZVLLogo logo;
};

TEST(ZVLLogo, EveryFaultIsReportedWithTheLineOfItsToken) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"hello", "logo.zvl(1) : not a ZVL file (hello instead)"},
        {"\n\nzvl version 1", "logo.zvl(3) : not a ZVL file (zvl instead)"},
        {"ZVL\nsize 3", "logo.zvl(2) : 'version' directive expected"},
        {"ZVL version 2", "logo.zvl(1) : unsupported version"},
        {"ZVL version 99999999999999999999999", "logo.zvl(1) : unsupported version"},
        {"ZVL version -1", "logo.zvl(1) : such a version does not exist. Don't cheat with me"},
        {"ZVL version -99999999999999999999999", "logo.zvl(1) : such a version does not exist. Don't cheat with me"},
        {"ZVL version\n1.0", "logo.zvl(2) : the version must be an integer (1.0 instead)"},
        {"ZVL version 1\nline 0 0 1 1\n\n  bogus 1", "logo.zvl(4) : unknown token : bogus"},
        {"ZVL version 1\nLINE 0 0 1 1", "logo.zvl(2) : unknown token : LINE"},
        {"", "logo.zvl(1) : unexpected end of file, the word 'ZVL' expected"},
        {"ZVL\n\n", "logo.zvl(1) : unexpected end of file, 'version' directive expected"},
        {"ZVL version", "logo.zvl(1) : unexpected end of file, the version number expected"},
        {"ZVL version 1\nline 0 0\n4 # 0", "logo.zvl(3) : unexpected end of file, an argument of 'line' expected"},
        {"ZVL version 1\ncolor 1 2", "logo.zvl(2) : unexpected end of file, an argument of 'color' expected"},
        // Strokes that would need more segments than a logo may hold, or that have no length.
        {"ZVL version 1\nline 0 0 1e30 0", "logo.zvl(2) : stroke too long: a logo holds at most 65536 segments"},
        {"ZVL version 1\ncurve3 0 0 inf 0 0 0", "logo.zvl(2) : stroke too long: a logo holds at most 65536 segments"},
        {"ZVL version 1\nline 0 0 nan 0", "logo.zvl(2) : stroke too long: a logo holds at most 65536 segments"},
        {"ZVL version 1\nline 0 0 500000 0\nline 0 0 200000 0",
         "logo.zvl(3) : stroke too long: a logo holds at most 65536 segments"},
        // A drawing wider than a float holds could not be fitted to the unit box.
        {"ZVL version 1\nline -3e38 0 -3e38 0\nline 3e38 5 3e38 5",
         "logo.zvl(3) : the drawing is too large: it must span at most 3.4e38 units each way"},
        {"ZVL version 1\nline 0 -3e38 0 -3e38\ncurve3 0 3e38 0 3e38 30 3e38",
         "logo.zvl(3) : the drawing is too large: it must span at most 3.4e38 units each way"},
        // Magic word, version and number all after comment lines; a "#" inside a word is no comment.
        {"# drawn by hand\n#ZVL version 1\nZVL # the magic\nversion 1 size 3#4", ""},
        {"ZVL version +0 color 255 0 0 size x line 1 2 3 4", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(loadError(c.text), c.message) << "file:\n" << c.text;
}

TEST(ZVLLogo, MissingFileFailsWithTheFileLayersError) {
    try {
        ZVLLogo logo("no/such/logo.zvl");
        FAIL() << "loaded";
    } catch (const util::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no/such/logo.zvl"), std::string::npos) << e.what();
    }
    ZVLLogo empty("");
    EXPECT_TRUE(empty.lines().isEmpty());
}

TEST(ZVLLogo, StrokesAreCutIntoPiecesOfAboutTenUnits) {
    const struct {
        const char* directive;
        int segments;
    } cases[] = {
        {"line 0 0 4 0", 1},        // 0.4 rounds to 0
        {"line 0 0 0 25", 3},       // 2.5 rounds to even 2
        {"line 0 0 15 0", 3},       // 1.5 rounds to even 2
        {"line 0 0 30 40", 6},      // length 50
        {"line 3 3 3 3", 1},        // a point is still one segment
        {"curve3 0 0 3 0 6 0", 0},  // 6 units: nothing
        {"curve3 0 0 5 0 0 0", 2},  // 10 units there and back
        {"curve3 0 0 50 50 100 0", 15},
    };
    for (const auto& c : cases) {
        Loaded l(std::string("ZVL version 1\n") + c.directive + "\nline 0 0 1 0");
        EXPECT_EQ(l.logo.lines().size(), c.segments + 1) << c.directive;
    }
    // The pieces of a line join end to end.
    Loaded l("ZVL version 0 line 0 0 100 0");
    ASSERT_EQ(l.logo.lines().size(), 11);
    for (int i = 0; i + 1 < l.logo.lines().size(); ++i) EXPECT_EQ(l.logo.lines()[i].p1, l.logo.lines()[i + 1].p0) << i;
    EXPECT_NEAR(l.logo.totalLength(), 1, 1e-5);
}

TEST(ZVLLogo, CurvePassesThroughItsMiddlePoint) {
    // 90 units of polyline: ten pieces, the fifth ending on the middle point.
    Loaded l("ZVL version 1 curve3 0 0 27 36 54 0");
    const auto& lines = l.logo.lines();
    ASSERT_EQ(lines.size(), 10);
    // Fitted: the width of 54 units becomes 1; the top of the arch (file y 36) is its bottom.
    EXPECT_NEAR(lines[0].p0.x, -0.5f, 1e-6);
    EXPECT_NEAR(lines[0].p0.y, 1 / 3.0f, 1e-6);
    EXPECT_NEAR(lines[4].p1.x, 0, 1e-6);
    EXPECT_NEAR(lines[4].p1.y, -1 / 3.0f, 1e-6);
    EXPECT_NEAR(lines[9].p1.x, 0.5f, 1e-6);
    for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].p1, lines[i + 1].p0) << i;
}

TEST(ZVLLogo, FittingCentresScalesAndKeepsThePictureUpright) {
    // 200 x 100 units; the file's y grows downward, the fitted logo's upward.
    Loaded l("ZVL version 1\nline 0 0 4 2\nline 196 98 200 100");
    EXPECT_EQ(l.logo.fileSize(), vec2f(200, 100));
    const auto& lines = l.logo.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].p0, vec2f(-0.5f, 0.25f));  // the top-left corner of the drawing
    EXPECT_EQ(lines[1].p1, vec2f(0.5f, -0.25f));
    // A stroke that ran down and to the right in the file still does on screen.
    EXPECT_NEAR(lines[0].direction.x, 2 / std::sqrt(5.0f), 1e-6);
    EXPECT_NEAR(lines[0].direction.y, -1 / std::sqrt(5.0f), 1e-6);
    EXPECT_NEAR(lines[0].angle(), std::atan2(-1.0f, 2.0f), 1e-6);

    // Taller than wide: the height becomes 1. A single point stays at the origin.
    Loaded tall("ZVL version 1 line 10 0 10 50");
    EXPECT_EQ(tall.logo.lines()[0].p0, vec2f(0, 0.5f));
    Loaded dot("ZVL version 1 line 7 7 7 7");
    EXPECT_EQ(dot.logo.lines()[0].p0, vec2f(0, 0));
    EXPECT_EQ(dot.logo.fileSize(), vec2f(0, 0));
}

TEST(ZVLLogo, DrawingNearTheFloatLimitFitsWithoutOverflow) {
    // Its middle and the points of its curve lie past the float range on the way; its size
    // does not.
    const struct {
        const char* text;
        vec2f size;
    } cases[] = {
        {"ZVL version 1 line 3.3e38 3.3e38 3.3e38 3.3e38 line 3.4e38 -1 3.4e38 -1", vec2f(1e37f, 3.3e38f)},
        {"ZVL version 1 line -3.4e38 -3.4e38 -3.4e38 -3.4e38 line -3.3e38 -3.3e38 -3.3e38 -3.3e38",
         vec2f(1e37f, 1e37f)},
        {"ZVL version 1 curve3 3.4e38 0 3.4e38 20 3.4e38 40 line 0 0 0 0", vec2f(3.4e38f, 40)},
    };
    for (const auto& c : cases) {
        Loaded l(c.text);
        EXPECT_FLOAT_EQ(l.logo.fileSize().x, c.size.x) << c.text;
        EXPECT_FLOAT_EQ(l.logo.fileSize().y, c.size.y) << c.text;
        for (const auto& line : l.logo.lines()) {
            for (const vec2f& p : {line.p0, line.p1}) {
                EXPECT_LE(std::fabs(p.x), 0.5f) << c.text;
                EXPECT_LE(std::fabs(p.y), 0.5f) << c.text;
            }
            EXPECT_TRUE(std::isfinite(line.direction.x) && std::isfinite(line.direction.y)) << c.text;
        }
        EXPECT_TRUE(std::isfinite(l.logo.totalLength())) << c.text;
    }
}

TEST(ZVLLogo, LinesTakeRandomColoursAndCurvesTheCurrentColour) {
    util::setRandomState(1234);
    Loaded l("ZVL version 1\ncolor 255 0 0\nline 0 0 4 0\ncurve3 0 0 10 0 20 0\nsize 7 color 0 51 255 line 0 0 1 0");
    const auto& lines = l.logo.lines();
    ASSERT_EQ(lines.size(), 5);
    util::setRandomState(1234);
    auto colour = [] {
        const float h = util::random(), s = util::random(), li = util::random();
        return util::hslToRgb(h, s, li, 1);
    };
    const vec4f c0 = colour(), c1 = colour();
    EXPECT_EQ(lines[0].color0, c0);
    EXPECT_EQ(lines[0].color1, c1);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(lines[i].color0, vec4f(1, 0, 0, 1)) << i;
        EXPECT_EQ(lines[i].color1, vec4f(1, 0, 0, 1)) << i;
        EXPECT_EQ(lines[i].size, 3) << i;
    }
    const vec4f c2 = colour(), c3 = colour();
    EXPECT_EQ(lines[4].color0, c2);
    EXPECT_EQ(lines[4].color1, c3);
    EXPECT_EQ(lines[4].size, 7);
}

TEST(ZVLLogo, RandomPointsLieOnTheStrokesWithTheirColour) {
    Loaded l("ZVL version 1\nline 0 0 100 0\ncolor 0 255 0\ncurve3 0 50 50 60 100 50");
    const int segments = l.logo.lines().size();
    for (int k = 0; k < 200; ++k) {
        const std::uint32_t state = util::randomState();
        vec2f p;
        vec4f c;
        float a;
        l.logo.randomPoint(p, c, a);
        util::setRandomState(state);
        const float u0 = util::random();
        const float u1 = util::random();
        const auto& line = l.logo.lines()[static_cast<int>(u0 * static_cast<float>(segments))];
        EXPECT_EQ(p, line.pointAt(u1));
        EXPECT_EQ(c, line.colorAt(u1));
        EXPECT_EQ(a, line.angle());
    }
    // An empty logo still draws its two values and gives the origin.
    ZVLLogo empty;
    const std::uint32_t before = util::randomState();
    vec2f p(5, 5);
    vec4f c;
    float a = 3;
    empty.randomPoint(p, c, a);
    const std::uint32_t after = util::randomState();
    util::setRandomState(before);
    util::random();
    util::random();
    EXPECT_EQ(util::randomState(), after);
    EXPECT_EQ(p, vec2f(0, 0));
    EXPECT_EQ(c, vec4f(1, 1, 1, 1));
    EXPECT_EQ(a, 0);
}

class ZVLLogoDrawing : public support::GLTest {};

TEST_F(ZVLLogoDrawing, StrokesHaveTheirFullWidthInAnyDirection) {
    // 64 x 64 window, identity matrices: the logo's unit box spans 32 pixels, so a stroke of
    // width 0.25 is 8 pixels wide. Cut across by a column, a horizontal stroke shows those 8
    // pixels; cut by a row, a diagonal one shows 8 x sqrt 2.
    const struct {
        const char* text;
        bool column;
        double pixels;
    } cases[] = {
        {"ZVL version 1 color 255 255 255 curve3 0 0 50 0 100 0", true, 8},
        {"ZVL version 1 color 255 255 255 curve3 0 0 50 50 100 100", false, 8 * std::sqrt(2.0)},
    };
    gl::ShaderProgram put("data/shaders/put_vertex.glsl", "data/shaders/put_pixel.glsl");
    for (const auto& c : cases) {
        Loaded l(c.text);
        support::GLWindow::beginPlainFrame();
        l.logo.draw(put, vec4f(1, 1, 1, 1), 0.25f, false);
        const auto pixels = support::GLWindow::readPixels(0, 0, 64, 64);
        int lit = 0;
        for (int i = 0; i < 64; ++i) lit += pixels[c.column ? i * 64 + 32 : 32 * 64 + i].r > 0.5f;
        EXPECT_NEAR(lit, c.pixels, 1) << c.text;
        EXPECT_TRUE(gl::GL::check());
    }
}

}  // namespace
