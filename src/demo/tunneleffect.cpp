// TunnelEffect: the tube is rebuilt every frame from path samples as three nested square skins
// drawn far to near (no depth buffer: the order does the layering); the credits, the swarm and
// the logo flash are timed in beats of local time.
#include "demo/tunneleffect.h"

#include <GL/glew.h>

#include <algorithm>

#include "demo/bitmapfont.h"
#include "demo/demo.h"
#include "gl/state.h"
#include "util/math.h"

namespace demo {

using util::geometry::mat4f;
using util::geometry::vec2d;
using util::geometry::vec3f;
using util::geometry::vec4f;

namespace {

struct Credit {
    const char* upper;
    float upperY;
    const char* lower;
    float lowerY;
};

// Windows of four beats from local beat 4 on.
constexpr Credit CREDITS[] = {
    {"ql-01 developers", 0.297f, "code", -0.231f}, {"datagen", 0.33f, "gfx/tools", -0.33f},
    {"genmusic", 0.33f, "music/design", -0.33f},   {"Debian + Mesa", 0.33f, "built on", -0.33f},
    {"SDL + DevIL", 0.33f, "Ogg Vorbis", -0.33f},
};

struct Skin {
    float alpha;   // the shader's brightness and opacity factor
    float scale;   // corner offsets times the radius
    float repeat;  // texture repeats across a face
};

constexpr Skin SKINS[] = {{0.5f, 5, 5}, {0.5f, 3, 5}, {1.5f, 1, 2}};

// Rings from 10 slices ahead down to 4 behind, 0.2 slice each.
constexpr int FARTHEST_RING = 50;
constexpr int NEAREST_RING = -20;

}  // namespace

const std::array<const char*, TunnelEffect::LOGO_COUNT> TunnelEffect::LOGO_FILES = {
    "orvalle.ZVL",  "brimquist.ZVL", "kettlewire.ZVL", "lumenhaus.ZVL", "quobble.ZVL",    "serafink.ZVL",
    "tarnwick.ZVL", "velocitea.ZVL", "wyrmholt.ZVL",   "zephyrine.ZVL", "morrowcode.ZVL", "fizzlark.zvl",
};

TunnelEffect::TunnelEffect(vec2d interval, int layer) : Effect("TunnelEffect", interval, layer) {}

void TunnelEffect::load() {
    program_ = std::make_unique<gl::ShaderProgram>("data/shaders/tunnel_vertex.glsl", "data/shaders/tunnel_pixel.glsl");
    texture_ = gl::loadTexture("data/tex/tex13.jpg", {.wrap = gl::Wrap::REPEAT, .mipmaps = true});
    program_->setTexture("tex", 0, texture_);

    path_ = std::make_unique<InterestingTunnelPath>(300, 10.0f, vec3f(0, 0, 0), vec3f(0, 1, 0), vec3f(0, 0, -1));
    position_ = 50;
    const vec3f p = path_->positionAt(position_);
    camera_ = util::geometry::lookAt(p - path_->directionAt(position_), p, path_->upAt(position_));

    for (int i = 0; i < LOGO_COUNT; ++i)
        logos_[i] = std::make_unique<ZVLLogo>(std::string("data/zvl/Greetzs/") + LOGO_FILES[i]);
    logoProgram_ = &demo()->resources().program("put");

    particles_ = std::make_unique<ParticleSet>(PARTICLE_COUNT, "data/tex/particle2.png");
    particles_->scatter();
}

void TunnelEffect::update(double dt) {
    const double beat = beatLength();
    const double t = localTime();
    const double speed = 1 + util::smoothstep(15.5 * beat, 16.5 * beat, t) -
                         util::smoothstep(16.5 * beat, 29.5 * beat, t) + util::smoothstep(29.5 * beat, 30.5 * beat, t);
    position_ += static_cast<float>(speed * dt);

    const int b = localBeat();
    const auto bf = static_cast<float>(t / beat);
    float agitation = 0;
    // The swarm is shaken apart during the last beat of each logo's four.
    if (b > 32 && (b - 32) % 4 == 3) agitation = (bf - static_cast<float>(util::truncToInt(bf))) * 10;

    if (b >= 32) {
        const int k = (b - 32) / 4;
        if (k < LOGO_COUNT && logos_[k].get() != currentLogo_) {
            currentLogo_ = logos_[k].get();
            particles_->attachTo(*currentLogo_);
        }
    }
    particles_->update(static_cast<float>(dt), agitation);
}

void TunnelEffect::drawTube(float level) {
    const float x = position_;
    program_->setUniform("color", vec4f(1 + level, 1 + 0.6f * level, 1, 1));
    for (int i = FARTHEST_RING; i >= NEAREST_RING; --i) {
        const float t0 = x + 0.2f * static_cast<float>(i);
        const float t1 = x + 0.2f * static_cast<float>(i + 1);
        if (!(t0 >= 1 && t1 >= 1)) continue;
        const float ts[2] = {t0, t1};
        vec3f centre[2];
        vec3f corner[2][5];
        for (int e = 0; e < 2; ++e) {
            centre[e] = path_->positionAt(ts[e]);
            const vec3f u = path_->upAt(ts[e]);
            const vec3f v = path_->sideAt(ts[e]);
            const float r = path_->radiusAt(ts[e]);
            // A square standing on a corner; the fifth corner closes the strip.
            corner[e][0] = (u + v) * r;
            corner[e][1] = (u - v) * r;
            corner[e][2] = (-u - v) * r;
            corner[e][3] = (-u + v) * r;
            corner[e][4] = corner[e][0];
        }
        // The red channel carries the ring's distance index for the shader's fade.
        const float near = static_cast<float>(i) / FARTHEST_RING;
        const float far = static_cast<float>(i + 1) / FARTHEST_RING;
        for (const Skin& skin : SKINS) {
            program_->setUniform("alpha", skin.alpha);
            glBegin(GL_QUAD_STRIP);
            for (int c = 0; c < 5; ++c) {
                const float s = c % 2 == 0 ? 0 : skin.repeat;
                const vec3f a = centre[0] + corner[0][c] * skin.scale;
                const vec3f b = centre[1] + corner[1][c] * skin.scale;
                glColor3f(near, 0, 0);
                glTexCoord2f(s, t0);
                glVertex3f(a.x, a.y, a.z);
                glColor3f(far, 0, 0);
                glTexCoord2f(s, t1);
                glVertex3f(b.x, b.y, b.z);
            }
            glEnd();
        }
    }
}

float TunnelEffect::creditX(float b, int window, float offscreen) {
    const float w = static_cast<float>(4 * window);
    const float q = 2 * (1 - util::smoothstep(w, w + 1, b)) - 2 * util::smoothstep(w + 3, w + 4, b);
    const float r = util::smoothstep(-2.0f, 2.0f, q);
    return offscreen * r - offscreen * (1 - r);
}

void TunnelEffect::drawCredits(float level, float bf) {
    BitmapFont& font = demo()->font();
    const vec4f ink(1, 1, 0.95f, 1);
    const float width = 1 + 0.1f * level;
    const int b = localBeat();
    // Centred 2.2 to the side, half a line of text would still show at the edge of a wide
    // picture: a line waits (and leaves to) just past the picture's edge instead.
    const float offscreen = std::max(2.2f, demo()->ratio() + width / 2 + 0.05f);
    for (int w = 1; w <= 5; ++w) {
        if (b < 4 * w || b >= 4 * w + 4) continue;
        const Credit& c = CREDITS[w - 1];
        const float x = creditX(bf, w, offscreen);
        font.drawText(x, c.upperY, width, ink, ink, c.upper);
        font.drawText(-x, c.lowerY, width, ink, ink, c.lower);
    }
    if (b >= 24 && b < 28) {
        const float q = 2 * (1 - util::smoothstep(24.0f, 25.0f, bf)) - 2 * util::smoothstep(27.0f, 28.0f, bf);
        const float r = util::smoothstep(-2.0f, 2.0f, q);
        font.drawText(0, 2 - 4 * r, width, ink, ink, "we like");
    }
}

void TunnelEffect::draw() {
    demo()->sceneTarget().use();
    program_->bindTextures();
    gl::GL::disable({GL_CULL_FACE, GL_LIGHTING});
    gl::GL::disableTestsAndSmoothing();
    gl::GL::enable({GL_TEXTURE_2D, GL_BLEND});
    gl::GL::blendOver();
    // White, the colour the paper scenes before it leave in force: set here too, so that a run
    // or capture that starts inside the tunnel, without drawing them, shows the same far end.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    const float level = demo()->musicLevel();
    const float ratio = demo()->ratio();
    const float x = position_;
    const vec3f p = path_->positionAt(x);
    const vec3f u = path_->upAt(x);
    const vec3f d = path_->directionAt(x);
    camera_ = util::geometry::lookAt(p - d, p, u);

    const mat4f lens = util::geometry::perspective(55, 1, 0.01f, 1000);
    glMatrixMode(GL_PROJECTION);
    gl::GL::loadMatrix(util::geometry::scaling(vec3f(1 / ratio, 1, 1)) * lens);
    glMatrixMode(GL_MODELVIEW);
    gl::GL::loadMatrix(camera_);
    drawTube(level);

    glMatrixMode(GL_PROJECTION);
    gl::GL::loadMatrix(util::geometry::scaling(vec3f(1 / ratio, 1, 1)));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const double beat = beatLength();
    const int b = localBeat();
    const auto bf = static_cast<float>(localTime() / beat);
    if (currentLogo_) {
        // The particle plane stands across the tunnel one unit in front of the eye.
        const vec3f side = path_->sideAt(x);
        const mat4f across(-side.x, u.x, 0, 0,  //
                           -side.y, u.y, 0, 0,  //
                           -side.z, u.z, 1, 0,  //
                           0, 0, 0, 1);
        const mat4f m = lens * camera_ * util::geometry::translation(p) * across;
        particles_->draw(m, level + 3, util::smoothstep(28 * beat, 32 * beat, localTime()));
        if (b > 32 && (b - 32) % 4 == 2) {
            glPushMatrix();
            glScalef(2, 2, 1);
            currentLogo_->draw(*logoProgram_, vec4f(5, 5, 5, 1), 0.01f + 0.03f * level, true);
            glPopMatrix();
        }
    }
    drawCredits(level, bf);
}

}  // namespace demo
