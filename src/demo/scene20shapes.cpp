// The street shapes of the first paper scene: their geometry and their entrances.
#include "demo/scene20shapes.h"

#include <GL/glew.h>

#include "gl/shaderprogram.h"
#include "util/math.h"

namespace demo::scene20 {

using util::geometry::vec3f;
using util::geometry::vec4f;

namespace {

void quad(float x0, float y0, float x1, float y1) {
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
}

// A lit window: a white square with its top-left corner (or top-right, for the left wall whose
// columns run leftwards) at (wx, wy), crossed by black glazing bars 1/75 wide. `side` is +1 when
// the window extends to the right of wx, -1 to the left.
void window(float wx, float wy, float side) {
    constexpr float size = 0.08f;
    constexpr float bar = 1.0f / 150;
    const float x1 = wx + side * size;
    const float midX = wx + side * size / 2;
    const float midY = wy - size / 2;
    glColor4f(1, 1, 1, 1);
    quad(wx, wy, x1, wy - size);
    glColor4f(0, 0, 0, 1);
    quad(midX - bar, wy - size, midX + bar, wy);
    quad(wx, midY - bar, x1, midY + bar);
}

// One pass of the tower: a quad strip from the ground up, narrowing by 1 % every 0.01, set to
// the pod's half-width at step 170 and cut to a fifth for the spire at step 180.
void towerPass(float halfWidth) {
    glBegin(GL_QUAD_STRIP);
    float y = -1.01f;
    float w = halfWidth;
    int i = 0;
    do {
        glVertex2f(-w, y);
        glVertex2f(w, y);
        y += 0.01f;
        w *= 0.99f;
        if (i == 170) w = 0.051f;
        if (i == 180) w *= 0.2f;
        ++i;
    } while (y < 0.9f);
    glEnd();
}

}  // namespace

void StreetShape::useProgram() { stage_.program.use(); }

void Tour::drawShape(double) {
    useProgram();
    glColor4f(color.x, color.y, color.z, color.w * 0.5f);
    towerPass(0.11f);
    glColor4f(color.x, color.y, color.z, color.w);
    towerPass(0.1f);
}

void Tour::update(float, double time) {
    const auto localTime = static_cast<float>(time);
    position = vec3f(0, 0, 0);
    const float s = util::smoothstep(0.0f, 8 * stage_.beatLength, localTime);
    color = vec4f(0.7f, 0.7f, 0.7f, 0) * (1 - s) + vec4f(0.7f, 0.7f, 0.7f, 1) * s;
}

void Escalator::drawShape(double) {
    useProgram();
    glColor4f(0, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex2f(-0.91f, 0.2f);
    glVertex2f(-0.6f, 0.2f);
    glVertex2f(-0.6f, -1.1f);
    glVertex2f(-0.91f, -1.1f);
    glVertex2f(-0.6f, 0.2f);
    glVertex2f(-0.6f, -1.1f);
    glVertex2f(0.4f, -1.1f);
    glVertex2f(0.4f, -0.6f);
    glEnd();
}

void Escalator::update(float, double time) {
    const auto localTime = static_cast<float>(time);
    const float b = stage_.beatLength;
    const float s = util::smoothstep(3 * b, 4 * b, localTime);
    position = vec3f(-3 * (1 - s), 0, 0);
}

void EscalatorPart2::drawShape(double) {
    useProgram();
    glColor4f(0, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex2f(0.4f, -1.1f);
    glVertex2f(0.4f, -0.6f);
    glVertex2f(0.91f, -0.6f);
    glVertex2f(0.91f, -1.1f);
    glEnd();
}

void EscalatorPart2::update(float, double time) {
    const auto localTime = static_cast<float>(time);
    const float b = stage_.beatLength;
    const float s = util::smoothstep(3 * b, 4 * b, localTime);
    position = vec3f(3 * (1 - s), 0, 0);
}

void MurG::drawShape(double) {
    useProgram();
    const float edge = -1.5f * stage_.ratio;
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 1);
    quad(edge, -1.01f, -0.8f, 0.9f);
    for (float wx = -0.96f; wx > edge; wx -= 0.24f)
        for (float wy = 0.74f; wy > -1.01f; wy -= 0.32f) window(wx, wy, -1);
    glEnd();
}

void MurG::update(float, double time) {
    const auto localTime = static_cast<float>(time);
    const float b = stage_.beatLength;
    const float s = util::smoothstep(b, 2 * b, localTime);
    position = vec3f(0, -3 * (1 - s), 0);
}

void MurD::drawShape(double) {
    useProgram();
    const float edge = 1.5f * stage_.ratio;
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 1);
    quad(0.8f, -1.01f, edge, 0.45f);
    for (float wx = 0.96f; wx < edge; wx += 0.24f) {
        float wy = 0.29f;
        do {
            window(wx, wy, 1);
            wy -= 0.32f;
        } while (wy > -1.01f);
    }
    glEnd();
}

void MurD::update(float, double time) {
    const auto localTime = static_cast<float>(time);
    const float b = stage_.beatLength;
    const float s = util::smoothstep(2 * b, 3 * b, localTime);
    position = vec3f(0, -3 * (1 - s), 0);
}

}  // namespace demo::scene20
