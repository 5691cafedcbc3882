// The shared handling of global OpenGL state: capabilities switched in groups, matrices of the
// program's row-major layout, separate colour and alpha blending, immediate-mode vertex lists
// and the one place where a pending GL error becomes an exception.
#pragma once

#include <GL/glew.h>

#include <initializer_list>
#include <span>

#include "gl/glerror.h"
#include "util/geometry/mat4.h"
#include "util/geometry/vec2.h"
#include "util/geometry/vec3.h"

namespace gl {

// Blend equations, by ordinal.
enum class BlendMode { ADD, SUBTRACT, REVERSE_SUBTRACT, MIN, MAX };

// Blend factors, by ordinal; destination colour comes before source colour.
enum class BlendFactor {
    ZERO,
    ONE,
    DST_COLOR,
    SRC_COLOR,
    ONE_MINUS_DST_COLOR,
    ONE_MINUS_SRC_COLOR,
    SRC_ALPHA,
    ONE_MINUS_SRC_ALPHA,
    DST_ALPHA,
    ONE_MINUS_DST_ALPHA,
    SRC_ALPHA_SATURATE,
};

GLenum toGL(BlendMode mode);
GLenum toGL(BlendFactor factor);

class GL {
public:
    enum class CullMode { FRONT, BACK, FRONT_AND_BACK };
    // A colour buffer to draw into or read from; named apart from the pixel-transfer class
    // gl::Buffer, which it has nothing to do with.
    enum class DrawBuffer { FRONT, BACK, FRONT_AND_BACK, NONE };

    GL() = delete;

    static void enable(std::initializer_list<GLenum> caps);
    static void disable(std::initializer_list<GLenum> caps);

    // Replaces the current GL matrix; `m` is row-major for column vectors, the transpose of
    // GL's own order.
    static void loadMatrix(const util::geometry::mat4f& m);

    // Sets colour and alpha blending separately where GL 2.0 allows it, else colour only for
    // both. Does not enable GL_BLEND.
    static void blend(BlendMode rgbMode, BlendFactor srcRGB, BlendFactor dstRGB, BlendMode alphaMode,
                      BlendFactor srcAlpha, BlendFactor dstAlpha);

    // The blending of everything translucent the demo draws: colour = source × source alpha +
    // destination × (1 − source alpha), alpha = the larger of source and destination alpha, so
    // the scene target's alpha never drops. Does not enable GL_BLEND.
    static void blendOver();

    // Depth test, alpha test and line, polygon and point smoothing off: the demo's flat passes
    // draw without them (its render targets have no depth buffer).
    static void disableTestsAndSmoothing();

    // glVertex for each point in order; the caller brackets them with glBegin/glEnd.
    static void vertices(std::span<const util::geometry::vec2f> points);
    static void vertices(std::span<const util::geometry::vec3f> points);

    // Throws GLError for the first pending GL error; true when there was none.
    static bool check();
};

GLenum toGL(GL::CullMode mode);
GLenum toGL(GL::DrawBuffer buffer);

}  // namespace gl
