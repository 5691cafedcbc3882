// GL state helpers against the real GL: blending is checked by the colours it produces, matrix
// loading by GL's own matrix and by where a translated quad lands.
#include "gl/state.h"

#include <GL/glu.h>

#include <array>
#include <string>

#include "gl/fbo.h"
#include "gl/shaderprogram.h"
#include "support/glcalls.h"
#include "support/glwindow.h"
#include "util/geometry/mat4.h"

namespace {

using gl::BlendFactor;
using gl::BlendMode;
using gl::GL;
using support::GLWindow;
using support::RGBA;
using util::geometry::mat4f;
using util::geometry::vec2f;
using util::geometry::vec3f;

// Every test starts from the window's framebuffer with no program and identity matrices, so vertex
// coordinates are clip coordinates and a quad from -1 to 1 covers the window.
class GLStateTest : public support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glUseProgram(0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // These calls come after the raw bind and glUseProgram above, which changed GL's state
        // without going through gl::FBO and gl::ShaderProgram.
        gl::FBO::forgetBinding();
        gl::ShaderProgram::forgetCurrent();
    }

    // SetUp leaves the blend equation and factors alone, so they are put back to GL's defaults
    // here. Otherwise a case such as MIN could still be in force when the next test enables
    // blending.
    void TearDown() override {
        glDisable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ZERO);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    static void clear(const RGBA& c) {
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The colour reaches the pixel unchanged only because SetUp removed the program and switched
    // 2D texturing off. The corners run counterclockwise when x0 < x1 and y0 < y1, which is GL's
    // default front face.
    static void fillQuad(const RGBA& c, float x0, float y0, float x1, float y1) {
        glColor4f(c.r, c.g, c.b, c.a);
        glBegin(GL_QUADS);
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
        glEnd();
    }

    int width() { return window().width(); }
    int height() { return window().height(); }
};

// The four channels are checked separately so that one run reports each wrong one, along with the
// whole colour. A tolerance of 0 demands an exact match.
void expectNear(const RGBA& expected, const RGBA& actual, float tolerance, const std::string& what) {
    EXPECT_NEAR(expected.r, actual.r, tolerance) << what << " got " << toString(actual);
    EXPECT_NEAR(expected.g, actual.g, tolerance) << what << " got " << toString(actual);
    EXPECT_NEAR(expected.b, actual.b, tolerance) << what << " got " << toString(actual);
    EXPECT_NEAR(expected.a, actual.a, tolerance) << what << " got " << toString(actual);
}

// Source S drawn over destination D with the same equation and factors for colour and alpha.
struct BlendCase {
    const char* name;
    BlendMode mode;
    BlendFactor src;
    BlendFactor dst;
    // Worked out by hand, not by a second blending routine. Red for "over by source alpha" is 0.8
    // * 0.7 + 0.2 * 0.3 = 0.62. Negative differences clamp to 0, as in "S - D" for blue, 0.4 -
    // 0.6. MIN and MAX ignore the factors.
    RGBA expected;
};

// With these alphas the saturate factor is min(0.7, 1 - 0.5) = 0.5 for colour and 1 for alpha,
// which gives 0.4, 0.3, 0.2 and 0.7.
constexpr RGBA S{0.8f, 0.6f, 0.4f, 0.7f};
constexpr RGBA D{0.2f, 0.4f, 0.6f, 0.5f};

using enum BlendMode;
using enum BlendFactor;

// The window stores 8 bits per channel, so results are kept inside [0, 1].
const BlendCase BLEND_CASES[] = {
    {"source only", ADD, ONE, ZERO, {0.8f, 0.6f, 0.4f, 0.7f}},
    {"destination only", ADD, ZERO, ONE, {0.2f, 0.4f, 0.6f, 0.5f}},
    {"S * D", ADD, DST_COLOR, ZERO, {0.16f, 0.24f, 0.24f, 0.35f}},
    {"S * S", ADD, SRC_COLOR, ZERO, {0.64f, 0.36f, 0.16f, 0.49f}},
    {"S * (1 - D)", ADD, ONE_MINUS_DST_COLOR, ZERO, {0.64f, 0.36f, 0.16f, 0.35f}},
    {"D * (1 - S)", ADD, ZERO, ONE_MINUS_SRC_COLOR, {0.04f, 0.16f, 0.36f, 0.15f}},
    {"over by source alpha", ADD, SRC_ALPHA, ONE_MINUS_SRC_ALPHA, {0.62f, 0.54f, 0.46f, 0.64f}},
    {"over by destination alpha", ADD, DST_ALPHA, ONE_MINUS_DST_ALPHA, {0.5f, 0.5f, 0.5f, 0.6f}},
    {"alpha saturate", ADD, SRC_ALPHA_SATURATE, ZERO, {0.4f, 0.3f, 0.2f, 0.7f}},
    {"S - D", SUBTRACT, ONE, ONE, {0.6f, 0.2f, 0.0f, 0.2f}},
    {"D - S", REVERSE_SUBTRACT, ONE, ONE, {0.0f, 0.0f, 0.2f, 0.0f}},
    {"minimum", MIN, ONE, ONE, {0.2f, 0.4f, 0.4f, 0.5f}},
    {"maximum", MAX, ONE, ONE, {0.8f, 0.6f, 0.6f, 0.7f}},
};

TEST_F(GLStateTest, BlendGivesTheSamePictureWithAndWithoutSeparateBlending) {
    // Without stored alpha GL blends as if destination alpha were 1, and the rows that use or
    // check it could not match.
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    ASSERT_EQ(8, alphaBits) << "destination alpha needs an alpha channel in the window";
    // Two and a half 8-bit steps, since both the cleared destination and the blended result are
    // rounded to 8 bits.
    constexpr float tolerance = 2.5f / 255;
    auto drawAll = [&](const char* path) {
        for (const BlendCase& c : BLEND_CASES) {
            glDisable(GL_BLEND);
            // Each case blends into the window, so the destination has to be painted afresh before
            // the next one.
            clear(D);
            GL::enable({GL_BLEND});
            GL::blend(c.mode, c.src, c.dst, c.mode, c.src, c.dst);
            fillQuad(S, -1, -1, 1, 1);
            expectNear(c.expected, GLWindow::readPixel(width() / 2, height() / 2), tolerance,
                       std::string(c.name) + " (" + path + ")");
        }
    };
    // The separate pass has to come first, because the two GLWithout objects below stay in scope
    // until the test ends. Both passes share one table, which works because every row uses the
    // same equation and factors for colour and alpha.
    drawAll("separate");
    support::GLWithout<glBlendEquationSeparate> noEquationSeparate;
    support::GLWithout<glBlendFuncSeparate> noFuncSeparate;
    drawAll("combined");
    EXPECT_TRUE(GL::check());
}

TEST_F(GLStateTest, BlendOverSetsAlphaApartFromColourWhenGLAllowsIt) {
    // The effects' usual call: colour over by source alpha, destination alpha keeps the larger.
    clear(D);
    GL::enable({GL_BLEND});
    GL::blendOver();
    fillQuad({1.0f, 0.0f, 0.0f, 0.3f}, -1, -1, 1, 1);
    // Red is 1 * 0.3 + 0.2 * 0.7 = 0.44 and alpha is max(0.3, 0.5) = 0.5. Blending alpha like the
    // colours would give 0.3 * 0.3 + 0.5 * 0.7 = 0.44 instead.
    expectNear({0.44f, 0.28f, 0.42f, 0.5f}, GLWindow::readPixel(1, 1), 2.5f / 255, "colour over, alpha max");

    GLint alphaEquation = 0, srcAlpha = 0;
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &alphaEquation);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha);
    EXPECT_EQ(GL_MAX, alphaEquation);
    EXPECT_EQ(GL_ONE, srcAlpha);
}

TEST_F(GLStateTest, BlendDoesNotSwitchBlendingOn) {
    glDisable(GL_BLEND);
    GL::blend(BlendMode::ADD, BlendFactor::ONE, BlendFactor::ONE, BlendMode::ADD, BlendFactor::ONE, BlendFactor::ONE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GLStateTest, EnableAndDisableSwitchEveryCapabilityInTheList) {
    // The depth test is left out of the next list, so its staying off shows that enable touches
    // only what it is given.
    GL::disable({GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE});
    GL::enable({GL_BLEND, GL_CULL_FACE});
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    // Empty lists are valid and must leave the two enabled capabilities as they are.
    GL::enable({});
    GL::disable({});
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    GL::disable({GL_CULL_FACE, GL_BLEND});
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(GL::check());
}

struct MatrixCase {
    const char* name;
    mat4f m;
};

TEST_F(GLStateTest, LoadMatrixHandsTheRowMajorMatrixToGLTransposed) {
    const MatrixCase cases[] = {
        {"identity", mat4f::identity},
        {"translation", mat4f::translation(vec3f(1, 2, 3))},
        {"distinct elements", mat4f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)},
        {"perspective", mat4f::perspective(50, 1, 0.1f, 200)},
    };
    auto checkAll = [&](const char* path) {
        for (const MatrixCase& c : cases) {
            // Starting from the identity means a load that did nothing cannot pass on the matrix
            // left by the previous case.
            glLoadIdentity();
            GL::loadMatrix(c.m);
            // GL returns the matrix column by column, so the element at row 0, column 3 is at
            // index 12. The identity looks the same transposed; the case with sixteen different
            // elements is the one that exposes swapped indices.
            std::array<float, 16> columnMajor{};
            glGetFloatv(GL_MODELVIEW_MATRIX, columnMajor.data());
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    EXPECT_FLOAT_EQ(c.m(row, column), columnMajor[4 * column + row])
                        << c.name << " (" << path << ") row " << row << " column " << column;
        }
    };
    checkAll("transpose entry point");
    // From here to the end of the test the same cases run with the transpose entry point withheld,
    // so both passes must leave the same matrix in GL.
    support::GLWithout<glLoadTransposeMatrixf> noTransposeLoad;
    checkAll("transposed on the CPU");
}

TEST_F(GLStateTest, LoadedTranslationMovesWhatIsDrawn) {
    clear({0, 0, 0, 1});
    GL::loadMatrix(mat4f::translation(vec3f(1, 1, 0)));
    fillQuad({1, 1, 1, 1}, -1, -1, 0, 0);  // lands on the upper right quarter
    // A point at 3/4 of the window is at 0.5 in clip coordinates, inside the moved quad, which
    // spans 0 to 1. A point at 1/4 is at -0.5, outside it.
    const int w = width(), h = height();
    EXPECT_FLOAT_EQ(1.0f, GLWindow::readPixel(3 * w / 4, 3 * h / 4).r);
    EXPECT_FLOAT_EQ(0.0f, GLWindow::readPixel(w / 4, h / 4).r);
    EXPECT_FLOAT_EQ(0.0f, GLWindow::readPixel(3 * w / 4, h / 4).r);
}

TEST_F(GLStateTest, VerticesSendEveryPointInOrder) {
    clear({0, 0, 0, 1});
    // One array of vec2f and one of vec3f, so both element types are sent. GL_QUADS joins the
    // points in the order given, so a dropped or swapped point changes the covered area.
    const vec2f left[] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    const vec3f right[] = {{0, -1, 0.5f}, {1, -1, 0.5f}, {1, 0, 0.5f}, {0, 0, 0.5f}};
    glColor4f(1, 0, 0, 1);
    glBegin(GL_QUADS);
    GL::vertices(left);
    glEnd();
    glColor4f(0, 1, 0, 1);
    glBegin(GL_QUADS);
    GL::vertices(right);
    glEnd();
    const int w = width(), h = height();
    // Zero tolerance works because 0 and 1 are stored exactly in 8 bits.
    expectNear({1, 0, 0, 1}, GLWindow::readPixel(w / 4, h / 2), 0, "left half");
    expectNear({0, 1, 0, 1}, GLWindow::readPixel(3 * w / 4, h / 4), 0, "lower right quarter");
    expectNear({0, 0, 0, 1}, GLWindow::readPixel(3 * w / 4, 3 * h / 4), 0, "upper right quarter");
}

TEST_F(GLStateTest, CheckReportsThePendingErrorWithGLUsText) {
    // GL holds an error until it is read, so an earlier one would be mistaken for the one provoked
    // below.
    EXPECT_TRUE(GL::check());
    glEnable(0xFFFF);
    try {
        GL::check();
        FAIL() << "no GLError";
    } catch (const gl::GLError& e) {
        EXPECT_STREQ("invalid enumerant", e.what());
        EXPECT_EQ(static_cast<GLenum>(GL_INVALID_ENUM), e.code());
    }
    // Reading the error cleared it, so a second check finds nothing pending.
    EXPECT_TRUE(GL::check());

    // A width that is not positive raises GL_INVALID_VALUE, a second kind of error that must also
    // throw.
    glLineWidth(-1.0f);
    EXPECT_THROW(GL::check(), gl::GLError);
}

}  // namespace
