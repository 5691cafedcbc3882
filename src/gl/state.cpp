// The enumeration tables and the static GL helpers; see state.h.
#include "gl/state.h"

namespace gl {

namespace {

// toGL uses the enumerator's ordinal as an unchecked index into these tables, so a reordered or
// added enumerator needs the same change here.
constexpr GLenum BLEND_MODES[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};

constexpr GLenum BLEND_FACTORS[] = {
    GL_ZERO,
    GL_ONE,
    GL_DST_COLOR,
    GL_SRC_COLOR,
    GL_ONE_MINUS_DST_COLOR,
    GL_ONE_MINUS_SRC_COLOR,
    GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA,
    GL_SRC_ALPHA_SATURATE,
};

constexpr GLenum CULL_MODES[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
constexpr GLenum DRAW_BUFFERS[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK, GL_NONE};

}  // namespace

GLenum toGL(BlendMode mode) { return BLEND_MODES[static_cast<int>(mode)]; }
GLenum toGL(BlendFactor factor) { return BLEND_FACTORS[static_cast<int>(factor)]; }
GLenum toGL(GL::CullMode mode) { return CULL_MODES[static_cast<int>(mode)]; }
GLenum toGL(GL::DrawBuffer buffer) { return DRAW_BUFFERS[static_cast<int>(buffer)]; }

void GL::enable(std::initializer_list<GLenum> caps) {
    for (GLenum cap : caps) glEnable(cap);
}

void GL::disable(std::initializer_list<GLenum> caps) {
    for (GLenum cap : caps) glDisable(cap);
}

// Replaces the current matrix of the active matrix mode. The elements of `m` are in row order
// while glLoadMatrixf reads columns, hence the transposition on either path.
void GL::loadMatrix(const util::geometry::mat4f& m) {
    // The entry point is tested rather than the GL version: it is what the call needs.
    if (glLoadTransposeMatrixf) {
        glLoadTransposeMatrixf(m.data());
    } else {
        glLoadMatrixf(m.transposed().data());
    }
}

void GL::blend(BlendMode rgbMode, BlendFactor srcRGB, BlendFactor dstRGB, BlendMode alphaMode, BlendFactor srcAlpha,
               BlendFactor dstAlpha) {
    // GLEW leaves an entry point null when the driver lacks it, and both are needed to treat alpha
    // apart from colour.
    if (glBlendEquationSeparate && glBlendFuncSeparate) {
        glBlendEquationSeparate(toGL(rgbMode), toGL(alphaMode));
        glBlendFuncSeparate(toGL(srcRGB), toGL(dstRGB), toGL(srcAlpha), toGL(dstAlpha));
    } else {
        // Alpha follows the colour settings here and the three alpha arguments are ignored. With
        // blendOver, source alpha 0.5 over 1.0 gives 0.25 + 0.5 = 0.75, where the separate path
        // keeps 1.0.
        glBlendFunc(toGL(srcRGB), toGL(dstRGB));
        glBlendEquation(toGL(rgbMode));
    }
}

void GL::blendOver() {
    // Colour is mixed by source alpha, while alpha keeps the larger of the two values. GL_MAX
    // ignores the blend factors, so the ONEs only fill the arguments.
    blend(BlendMode::ADD, BlendFactor::SRC_ALPHA, BlendFactor::ONE_MINUS_SRC_ALPHA, BlendMode::MAX, BlendFactor::ONE,
          BlendFactor::ONE);
}

void GL::disableTestsAndSmoothing() {
    disable({GL_DEPTH_TEST, GL_ALPHA_TEST, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_POINT_SMOOTH});
}

// Emits vertices only, so the caller must wrap it in glBegin and glEnd.
void GL::vertices(std::span<const util::geometry::vec2f> points) {
    for (const auto& p : points) glVertex2f(p.x, p.y);
}

void GL::vertices(std::span<const util::geometry::vec3f> points) {
    for (const auto& p : points) glVertex3f(p.x, p.y, p.z);
}

bool GL::check() {
    // Reading an error clears it, and one call takes one error; others recorded stay pending for
    // the next check. The result is true or an exception, never false.
    GLenum code = glGetError();
    if (code != GL_NO_ERROR) throw GLError(code);
    return true;
}

}  // namespace gl
