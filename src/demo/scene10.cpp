// Scene10: ripple ageing and spawning on loud music, the page, the rings and the messages.
#include "demo/scene10.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "demo/bitmapfont.h"
#include "demo/demo.h"
#include "util/math.h"
#include "util/random.h"

namespace demo {

using util::geometry::vec4f;

namespace {

constexpr float FREE_SLOT = -10000;

// Sides of the polygon that covers a ring of outer radius `radius`: about one a quarter of a
// height unit of its rim, at least 16. The rings themselves are worked out for each pixel.
int coverSides(float radius) { return std::max(16, static_cast<int>(std::ceil(2 * std::numbers::pi * radius / 0.25))); }

struct Message {
    int firstBeat;
    const char* text;
    float y;
};

constexpr Message MESSAGES[] = {
    {8, "Hello korvanta !", 0},     {12, "We are velkorn", -0.33f}, {16, "This is our first demo", 0.33f},
    {20, "Please moderate", 0.33f}, {20, "your laughter", -0.33f},
};

}  // namespace

Scene10::Scene10(util::geometry::vec2d interval, int layer) : Effect("Scene10", interval, layer) {}

void Scene10::load() {
    rippleProgram_ = &demo()->resources().program("ripple");
    ripples_.fill(vec4f(0, 0, FREE_SLOT, 0));
}

float Scene10::musicLevel() const { return demo()->musicLevel(); }

void Scene10::spawn(float x, float y) {
    ripples_[nextRipple_] = vec4f(x, y, 0, 1 + 0.1f * util::random());
    nextRipple_ = (nextRipple_ + 1) % RIPPLE_COUNT;
}

void Scene10::update(double dt) {
    const int b = localBeat();
    for (auto& r : ripples_) {
        if (r.z < 0) continue;
        r.z += static_cast<float>(0.5 * dt);
        if (b >= 16) r.z += static_cast<float>(0.08 * dt);
        r.w -= static_cast<float>(0.3 * dt);
        if (r.w < 0) r.z = FREE_SLOT;
    }

    const auto now = static_cast<float>(localTime());
    if (!(musicLevel() > 0.8f && now - lastSpawnTime_ > 0.4f)) return;
    if (b >= 0 && b < 8) {
        spawn(0, 0);
    } else if (b >= 8 && b < 24) {
        // The count includes the spawns before beat 8, so the pairs spiral out from there.
        const int k = spawnCount_ - 8;
        const double d = 0.05 * k;
        const double a = k * std::numbers::pi / 2;
        const auto dx = static_cast<float>(d * std::cos(a));
        const auto dy = static_cast<float>(d * std::sin(a));
        spawn(dx, dy);
        spawn(-dx, -dy);
    } else {
        const double beat = beatLength();
        const double s = util::smoothstep(28 * beat, 30 * beat, localTime());
        spawn(0, static_cast<float>(0.89 + 0.2 * s));
    }
    spawnCount_ += 1;
    lastSpawnTime_ = now;
}

void Scene10::drawRipple(float x, float y, float z, float w, float musicLevel) {
    const float radius = 2 * z;
    if (radius < 0) return;
    const float alpha = 0.6f * w;
    const float band = 0.03f + 0.03f * musicLevel;
    // The knots, outward to inward: where the dark band fades out, its radius, then 0.3, 0.1
    // and 0 of its strength further in; a knot that would fall inside the centre stays there.
    const float outer = radius + band;
    const float k1 = std::max(radius - band, 0.0f);
    const float k2 = std::max(radius - 3 * band, 0.0f);
    const float k3 = std::max(radius - 8 * band, 0.0f);
    // A piece of no length adds its whole step: it ends at the centre, where the piece above
    // it ends too.
    auto inverse = [](float from, float to) { return to > from ? 1 / (to - from) : 1.0f; };
    auto low = [](float from, float to) { return to > from ? from : -1.0f; };
    glMultiTexCoord4f(GL_TEXTURE1, radius, low(k1, radius), low(k2, k1), low(k3, k2));
    glMultiTexCoord4f(GL_TEXTURE2, 1 / band, inverse(k1, radius), inverse(k2, k1), inverse(k3, k2));
    glMultiTexCoord4f(GL_TEXTURE3, -alpha, 0.7f * alpha, 0.2f * alpha, 0.1f * alpha);

    // The cover: a band of polygons whose outer edge lies around the outer circle and whose
    // inner corners lie on the innermost knot, so every pixel the rings darken is in it.
    const int sides = coverSides(outer);
    const auto out = static_cast<float>(outer / std::cos(std::numbers::pi / sides));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(x, y, 0);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= sides; ++i) {
        const double angle = 2 * std::numbers::pi * i / sides;
        const auto c = static_cast<float>(std::cos(angle));
        const auto s = static_cast<float>(std::sin(angle));
        glVertex2f(out * c, out * s);
        glVertex2f(k3 * c, k3 * s);
    }
    glEnd();
    glPopMatrix();
}

void Scene10::draw() {
    demo()->beginScenePass(*rippleProgram_, {.space = Space::Height, .blending = Blending::Over});

    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    const float level = musicLevel();
    for (const auto& r : ripples_) drawRipple(r.x, r.y, r.z, r.w, level);

    const int b = localBeat();
    const vec4f ink(1, 1, 0.95f, 1);
    for (const auto& m : MESSAGES)
        if (b >= m.firstBeat && b < m.firstBeat + 4)
            demo()->font().drawText(0, m.y, 1.5f + 0.7f * level, ink, ink, m.text);
}

}  // namespace demo
