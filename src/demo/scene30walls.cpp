// scene30::Walls: the frame's four trapezoids and the ledge.
#include "demo/scene30walls.h"

#include <GL/glew.h>

#include "gl/shaderprogram.h"
#include "gl/state.h"
#include "util/math.h"

namespace demo::scene30 {

void Walls::update(float, double) { position = {0, 0, 0}; }

void Walls::drawShape(double localTime) {
    constexpr float X = 4.0f / 3;
    constexpr float Y = 1;
    constexpr float out = 0.9f;
    const auto lt = static_cast<float>(localTime);
    const float b = stage_.beatLength;
    const float s = util::smoothstep(0.0f, b, lt);
    const float in = 0.2f * s;
    const float s2 = util::smoothstep(b, 2 * b, lt);
    const float x1 = -X + 8 * s2 / 3;

    stage_.program.use();
    // Opaque black over the page is black whatever lies below: drawn without blending, the
    // renderer writes the frame's pixels without reading them first.
    gl::GL::disable({GL_BLEND});
    glColor4f(0, 0, 0, 1);
    glBegin(GL_QUADS);
    // Left, bottom, right and top of the frame, each between its outer and inner edge.
    glVertex2f(-X - out, Y + out);
    glVertex2f(-X + in, Y - in);
    glVertex2f(-X + in, -Y + in);
    glVertex2f(-X - out, -Y - out);
    glVertex2f(-X - out, -Y - out);
    glVertex2f(-X + in, -Y + in);
    glVertex2f(X - in, -Y + in);
    glVertex2f(X + out, -Y - out);
    glVertex2f(X + out, -Y - out);
    glVertex2f(X - in, -Y + in);
    glVertex2f(X - in, Y - in);
    glVertex2f(X + out, Y + out);
    glVertex2f(X + out, Y + out);
    glVertex2f(X - in, Y - in);
    glVertex2f(-X + in, Y - in);
    glVertex2f(-X - out, Y + out);
    // The ledge.
    glVertex2f(x1, 0.2f);
    glVertex2f(x1, -0.2f);
    glVertex2f(-X, -0.2f);
    glVertex2f(-X, 0.2f);
    glEnd();
    gl::GL::enable({GL_BLEND});
}

}  // namespace demo::scene30
