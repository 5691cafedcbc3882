// ParticleSet: explicit Euler steps of damped springs (the damping applied as the exact decay
// e^(-damping dt) of one step), and sprites projected on the processor so that they keep a
// constant screen orientation whatever the camera does.
#include "demo/particleset.h"

#include <GL/glew.h>

#include <cmath>

#include "demo/zvllogo.h"
#include "gl/state.h"
#include "util/math.h"
#include "util/random.h"

namespace demo {

using util::geometry::mat4f;
using util::geometry::vec2f;
using util::geometry::vec3f;
using util::geometry::vec4f;

namespace {

// Separate statements fix the order of the two draws, x before y. Homes lie in the plane z = 0.
vec3f randomHome() {
    const float x = util::bellRandom();
    const float y = util::bellRandom();
    return {x, y, 0};
}

}  // namespace

ParticleSet::ParticleSet(const std::string& textureFile) {
    texture_ = gl::loadTexture(textureFile, {.mipmaps = true});
    program_ =
        std::make_unique<gl::ShaderProgram>("data/shaders/particle_vertex.glsl", "data/shaders/particle_pixel.glsl");
    program_->setTexture("tex", 0, texture_);
}

// Delegates first, so the picture and program are loaded before particles are added. With these
// springs critical damping would be 2 * sqrt(20), about 8.9, so at 8 a particle of stiffnessScale
// 1 overshoots its home only slightly.
ParticleSet::ParticleSet(int count, const std::string& textureFile) : ParticleSet(textureFile) {
    for (int i = 0; i < count; ++i) addParticle(randomHome());
    stiffness_ = 20;
    damping_ = 8;
}

void ParticleSet::addParticle(const vec3f& position) {
    Particle p;
    p.position = position;
    // The home is drawn independently of the given position, so a new particle sets off towards it
    // at the next updates. The two scales below differ per particle, which keeps the set from
    // moving in step.
    p.home = randomHome();
    p.jitterScale = 1 + 0.5f * util::bellRandom();
    p.stiffnessScale = 1 + 0.5f * util::bellRandom();
    particles_.add(p);
}

void ParticleSet::update(float dt, float agitation) {
    // The same factor for the whole set, so it is computed once: damping 8 and dt 0.02 give
    // e^-0.16, about 0.85. It stays positive however long the step, where a factor of 1 - damping
    // * dt would reverse the velocity beyond 1/8 s.
    const float f = std::pow(2.7182817f, -damping_ * dt);
    for (Particle& p : particles_) {
        const float jx = util::random() - 0.5f;
        const float jy = util::random() - 0.5f;
        const float jz = util::random() - 0.5f;
        const vec3f force =
            (p.home - p.position) * (p.stiffnessScale * stiffness_) + vec3f(jx, jy, jz) * (p.jitterScale + agitation);
        // The order matters: force, then decay, then the move with the velocity just found.
        p.velocity += force * dt;
        p.velocity *= f;
        p.position += p.velocity * dt;
        // draw() reads only this copy, so an angle set by scatter() or attachTo() shows after the
        // next update.
        p.drawnAngle = p.angle;
    }
}

void ParticleSet::draw(const mat4f& transform, float intensity, float alpha) {
    gl::GL::enable({GL_TEXTURE_2D, GL_BLEND});
    gl::GL::disableTestsAndSmoothing();
    gl::GL::blendOver();
    program_->setUniform("intensity", intensity);
    program_->setUniform("alpha", alpha);
    program_->bindTextures();
    glBegin(GL_QUADS);
    for (const Particle& p : particles_) {
        const vec4f q = transform * vec4f(p.position, 1);
        // On the eye plane a sprite would be infinitely large: leave it out.
        if (q.w == 0) continue;
        const vec2f c(q.x / q.w, q.y / q.w);
        // Distance from the centre to each corner, shrinking with depth: 0.075 at w = 1, 0.025 at
        // w = 3.
        const float s = 0.075f / q.w;
        const float cs = std::cos(p.drawnAngle);
        const float sn = std::sin(p.drawnAngle);
        glColor4f(p.color.x, p.color.y, p.color.z, 1);
        // The corners follow each other by quarter turns about c. At angle 0 they lie above, left,
        // below and right of it, so the sprite stands on a corner.
        glTexCoord2f(0, 0);
        glVertex2f(c.x + s * sn, c.y + s * cs);
        glTexCoord2f(1, 0);
        glVertex2f(c.x - s * cs, c.y + s * sn);
        glTexCoord2f(1, 1);
        glVertex2f(c.x - s * sn, c.y - s * cs);
        glTexCoord2f(0, 1);
        glVertex2f(c.x + s * cs, c.y - s * sn);
    }
    glEnd();
}

// Changes homes but neither positions nor velocities: the particles do not jump, and update()
// pulls them over.
void ParticleSet::scatter() {
    for (Particle& p : particles_) {
        p.angle = util::bellRandom() * util::PI;
        p.home = randomHome();
        p.color = vec3f(1, 1, 1);
    }
}

void ParticleSet::attachTo(const ZVLLogo& logo) {
    for (Particle& p : particles_) {
        vec2f position;
        vec4f color;
        float angle;
        // Fills position, color and angle, which hold no values before it. As in scatter(), just
        // the home moves, so the particles fly into the logo's shape.
        logo.randomPoint(position, color, angle);
        p.angle = angle + 0.1f * util::bellRandom();
        p.color = color.xyz();
        p.home = vec3f(position.x, position.y, 0);
    }
}

}  // namespace demo
