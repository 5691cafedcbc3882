// scene30::Silhouette: the two levels of the walk, the gait and the picture it shows.
#include "demo/scene30silhouette.h"

#include <GL/glew.h>

#include <cmath>
#include <string>
#include <vector>

#include "demo/paperpictures.h"
#include "demo/resources.h"
#include "util/math.h"

namespace demo::scene30 {

using util::geometry::vec3f;
using util::geometry::vec4f;

namespace {

constexpr float PATH_END = 1.4333333f;

}  // namespace

PaperPictures& Silhouette::pictures(Resources& resources) {
    return resources.paperPictures({"data/tex/silhouette1.png", "data/tex/chocopaf.png"}, {0, 1, 0, 1});
}

Silhouette::Silhouette(const PaperStage& stage, PaperPictures& pictures, float walk)
    : PaperObject(vec3f(-10, 0, 0)), walk(walk), stage_(stage), pictures_(pictures) {}

Silhouette::~Silhouette() = default;

void Silhouette::start(int spawnNumber, int newKind, vec4f newColor) {
    number = spawnNumber;
    kind = newKind;
    color = newColor;
    walk = 0;
}

vec3f Silhouette::pathPosition(float p) {
    if (p < 0.5f) {
        const float t = 2 * p;
        return vec3f(-PATH_END * (1 - t) + PATH_END * t, 0.4f, 0);
    }
    const float t = 2 * (p - 0.5f);
    return vec3f(PATH_END * (1 - t) - PATH_END * t, -0.6f, 0);
}

void Silhouette::update(float dt, double localTime) {
    if (!active()) return;
    const bool upper = walk < 0.5f;
    if (walk > 0.5f) {
        walk += 0.1f * dt;
    } else {
        // The speed swings between 0 and 0.2 a second once a beat, each figure in its own phase.
        const double phase = util::TWO_PI_D * localTime / stage_.beatLength + number;
        walk += static_cast<float>(dt * (0.1 + 0.1 * std::sin(phase)));
    }
    position = pathPosition(walk);
    facingLeft = walk > 0.5f;
    if (upper && walk > 0.5f && kind != KEEPS_PICTURE) kind = SECOND_PICTURE;
    if (walk > 1) walk = -0.1f;
}

void Silhouette::drawShape(double) {
    if (!active()) return;
    const bool first = kind == FIRST_PICTURE || kind == KEEPS_PICTURE;
    pictures_.use({first ? 1.0f : 0.0f, kind == 1 ? 1.0f : 0.0f, kind == 2 ? 1.0f : 0.0f, kind == 3 ? 1.0f : 0.0f});
    glColor4f(color.x, color.y, color.z, color.w);
    // The pictures face left: mirrored while walking right (u = 1 at x = -0.2, u = 0 at
    // x = 0.2), as they are while walking left. Only the columns where the pictures have ink
    // are drawn.
    const float side = facingLeft ? 1 : -1;
    const float ua = pictures_.inkLeft();
    const float ub = pictures_.inkRight();
    const float xa = side * (0.4f * ua - 0.2f);
    const float xb = side * (0.4f * ub - 0.2f);
    glBegin(GL_QUADS);
    glTexCoord2f(ua, 1);
    glVertex2f(xa, -0.2f);
    glTexCoord2f(ub, 1);
    glVertex2f(xb, -0.2f);
    glTexCoord2f(ub, 0);
    glVertex2f(xb, 0.2f);
    glTexCoord2f(ua, 0);
    glVertex2f(xa, 0.2f);
    glEnd();
}

}  // namespace demo::scene30
