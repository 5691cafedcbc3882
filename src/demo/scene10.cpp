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

// One ring band: a quad strip between two radii, each edge with its own alpha.
void drawBand(int segments, float r0, float a0, float r1, float a1) {
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= segments; ++i) {
        const double angle = 2 * std::numbers::pi * i / segments;
        const auto c = static_cast<float>(std::cos(angle));
        const auto s = static_cast<float>(std::sin(angle));
        glColor4f(0, 0, 0, a0);
        glVertex2f(r0 * c, r0 * s);
        glColor4f(0, 0, 0, a1);
        glVertex2f(r1 * c, r1 * s);
    }
    glEnd();
}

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
    program_ = &demo()->resources().program("put");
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
    const int segments = std::max(20, static_cast<int>(std::lround(radius * 2 * std::numbers::pi / 0.02)));
    const float band = 0.03f + 0.03f * musicLevel;

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(x, y, 0);
    drawBand(segments, radius, alpha, radius + band, 0);
    const float r1 = std::max(radius - band, 0.0f);
    drawBand(segments, radius, alpha, r1, 0.3f * alpha);
    if (r1 > 0) {
        const float r2 = std::max(radius - 3 * band, 0.0f);
        drawBand(segments, r1, 0.3f * alpha, r2, 0.1f * alpha);
        if (r2 > 0) drawBand(segments, r2, 0.1f * alpha, std::max(radius - 8 * band, 0.0f), 0);
    }
    glPopMatrix();
}

void Scene10::draw() {
    beginFlatPass(*program_, Space::Height, Blending::Over, false);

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
