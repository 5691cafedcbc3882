// scene20::Silhouette: the walk, the hops, the picture blend and the orange figure's dot.
#include "demo/scene20silhouette.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "demo/paperpictures.h"
#include "demo/resources.h"
#include "gl/shaderprogram.h"
#include "util/math.h"

namespace demo::scene20 {

using util::geometry::vec3f;
using util::geometry::vec4f;

namespace {

constexpr int DOT_SEGMENTS = 40;
// At the final zoom of about 202 this radius grows to roughly 4.4 units.
constexpr float DOT_RADIUS = 0.022f;
constexpr float DOT_X = 0.005f;
constexpr float DOT_Y = 0.05f;

// The unit vectors round the dot, the last equal to the first.
const std::array<util::geometry::vec2f, DOT_SEGMENTS + 1>& unitCircle() {
    // Built once, on the first call. The 41st entry lets drawDot() read u[i + 1] for its last
    // triangle without wrapping the index.
    static const auto table = [] {
        std::array<util::geometry::vec2f, DOT_SEGMENTS + 1> t{};
        for (int i = 0; i <= DOT_SEGMENTS; ++i) {
            const double a = util::TWO_PI_D * i / DOT_SEGMENTS;
            t[i] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
        }
        return t;
    }();
    return table;
}

}  // namespace

PaperPictures& Silhouette::pictures(Resources& resources) {
    return resources.paperPictures({"data/tex/silhouette1.png", "data/tex/silhouette2.png", "data/tex/silhouette3.png",
                                    "data/tex/silhouette4.png"},
                                   {0, 1, 2, 3});
}

Silhouette::Silhouette(const PaperStage& stage, PaperPictures& pictures, float walk)
    : PaperObject(vec3f(-10, 0, 0)), walk(walk), stage_(stage), pictures_(pictures) {}

Silhouette::~Silhouette() = default;

// The position keeps its old value until the next update(). The kind must be 0 to 3, since
// drawShape() uses it as an index into four amounts.
void Silhouette::start(int newKind, vec4f newColor) {
    kind = newKind;
    color = newColor;
    walk = 0;
}

vec3f Silhouette::pathPosition(float p, float beats) {
    // The corners lie at d = 0.4 and 1.4, and x = 1 is reached at d = 1.8, that is p = 0.2, 0.7
    // and 0.9. For p = 0.45, d is 0.9, giving x = -0.1 and y = -0.2 before the lift.
    const float d = 2 * p;
    float x, y;
    if (d < 0.4f) {
        x = -1 + 0.4f * d / 0.4f;
        y = 0.2f;
    } else if (d < 1.4f) {
        x = -0.6f + (d - 0.4f);
        y = 0.2f - 0.8f * (d - 0.4f);
    } else {
        x = 0.4f + 0.6f * (d - 1.4f) / 0.4f;
        y = -0.6f;
    }
    const float q = 0.2f * p;
    float h = 0;
    // Each term is a triangle one beat wide that peaks at beat k - q. The peaks are 4 beats apart,
    // so at most one term is non-zero and h stays within 0 to 1.
    for (const float k : {16.5f, 20.5f, 24.5f, 28.5f}) h += std::max(0.0f, 1 - 2 * std::fabs(k - beats - q));
    // The parabola makes the figure leave the ground fast and slow down at the top: h = 0.5
    // already gives 0.75 of the hop, 0.09 of 0.12.
    y += 0.02f + 0.12f * (1 - (1 - h) * (1 - h));
    return vec3f(x, y, 0);
}

void Silhouette::update(float dt, double time) {
    if (!active()) return;
    const auto localTime = static_cast<float>(time);
    const float b = stage_.beatLength;
    // Full speed is 0.15 of the path a second; it eases to zero between beats 32 and 36 and stays
    // there, so figures started later stand at the start of the path.
    walk += 0.15f * dt * (1 - util::smoothstep(32 * b, 36 * b, localTime));
    position = pathPosition(walk, localTime / b);
    // Exactly -0.1 already counts as inactive, because active() compares strictly. The figure is
    // then neither moved nor drawn until start() is called again.
    if (walk > 1) walk = -0.1f;
}

void Silhouette::drawDot(float alpha) {
    const auto& u = unitCircle();
    stage_.program.use();
    glColor4f(0, 0, 0, alpha);
    glBegin(GL_TRIANGLES);
    // A fan of separate triangles, each from the centre to two neighbouring points of the circle.
    for (int i = 0; i < DOT_SEGMENTS; ++i) {
        glVertex2f(DOT_X, DOT_Y);
        glVertex2f(DOT_X + DOT_RADIUS * u[i].x, DOT_Y + DOT_RADIUS * u[i].y);
        glVertex2f(DOT_X + DOT_RADIUS * u[i + 1].x, DOT_Y + DOT_RADIUS * u[i + 1].y);
    }
    glEnd();
}

void Silhouette::drawShape(double localTime) {
    if (!active()) return;
    std::array<float, 4> amounts{};
    if (kind == 3) {
        const float b = stage_.beatLength;
        // The fade begins after the halt at beat 36. The two amounts sum to 1: at beat 40, s is
        // 0.5, so both pictures count half and the dot is half opaque.
        const float s = util::smoothstep(38 * b, 42 * b, static_cast<float>(localTime));
        amounts = {1 - s, 0, 0, s};
        // Drawn first: the fourth picture covers it but for its hole.
        drawDot(s);
    } else {
        amounts[static_cast<size_t>(kind)] = 1;
    }
    pictures_.use(amounts);
    glColor4f(color.x, color.y, color.z, color.w);
    // The pictures face left: the first quad mirrors them to walk right (u = 1 at x = -0.1,
    // u = 0 at x = 0.1), and the second is the figure's reflection below its feet. Only the
    // columns where the pictures have ink are drawn.
    const float ua = pictures_.inkLeft();
    const float ub = pictures_.inkRight();
    // Maps a texture column to its mirrored x: ink from u = 0.25 to 0.75 would give xa = 0.05 and
    // xb = -0.05.
    const float xa = 0.1f - 0.2f * ua;
    const float xb = 0.1f - 0.2f * ub;
    glBegin(GL_QUADS);
    glTexCoord2f(ub, 1);
    glVertex2f(xb, -0.1f);
    glTexCoord2f(ua, 1);
    glVertex2f(xa, -0.1f);
    glTexCoord2f(ua, 0);
    glVertex2f(xa, 0.1f);
    glTexCoord2f(ub, 0);
    glVertex2f(xb, 0.1f);
    // The reflection shares the foot line y = -0.1, where v = 1, with the upright quad; v = 0 goes
    // to -0.3 instead of 0.1, which flips the picture.
    glTexCoord2f(ub, 1);
    glVertex2f(xb, -0.1f);
    glTexCoord2f(ua, 1);
    glVertex2f(xa, -0.1f);
    glTexCoord2f(ua, 0);
    glVertex2f(xa, -0.3f);
    glTexCoord2f(ub, 0);
    glVertex2f(xb, -0.3f);
    glEnd();
}

}  // namespace demo::scene20
