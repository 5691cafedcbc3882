// A swarm of textured sprites, each tied by a damped spring to a home point and shaken by a
// random force: scattering gives every particle a random home near the centre, attaching to a
// vector logo a home on a random point of its strokes, so that the swarm flies together and
// writes the logo. Springs and projection run on the processor; one quad batch draws them all.
#pragma once

#include <memory>
#include <string>

#include "gl/shaderprogram.h"
#include "gl/texture2d.h"
#include "util/geometry/mat4.h"
#include "util/geometry/vec3.h"
#include "util/vector.h"

namespace demo {

class ZVLLogo;

// One sprite: 20 floats, held by value.
struct Particle {
    util::geometry::vec3f position;  // in the space the draw transform maps to the screen
    util::geometry::vec3f home;      // where the spring pulls; z is always 0
    util::geometry::vec3f velocity;
    util::geometry::vec3f color;  // RGB; alpha is always 1
    float angle = 0;              // target rotation, radians
    float drawnAngle = 0;         // rotation drawn; takes angle at every update
    float jitterScale = 1;        // factor of the random force
    float stiffnessScale = 1;     // factor of the spring
};

class ParticleSet {
public:
    // The sprite picture (mipmapped) and the particle program; no particles, damping and
    // stiffness 0 until set. Throws the image and shader errors of the files.
    explicit ParticleSet(const std::string& textureFile);
    // `count` particles at random positions near the centre, stiffness 20, damping 8.
    ParticleSet(int count, const std::string& textureFile);
    virtual ~ParticleSet() = default;
    ParticleSet(const ParticleSet&) = delete;
    ParticleSet& operator=(const ParticleSet&) = delete;

    // Appends a particle at `position` with a random home near the centre. Draws util::random.
    virtual void addParticle(const util::geometry::vec3f& position);
    virtual float damping() const { return damping_; }
    virtual void setDamping(float perSecond) { damping_ = perSecond; }
    virtual float stiffness() const { return stiffness_; }
    virtual void setStiffness(float k) { stiffness_ = k; }
    // Advances the springs by dt seconds; agitation adds to every particle's random force.
    virtual void update(float dt, float agitation);
    // Projects every particle through `transform` (with the perspective division) and draws
    // its sprite in the caller's current matrices, shrinking with distance. Leaves blending on
    // and the particle program current.
    virtual void draw(const util::geometry::mat4f& transform, float intensity, float alpha);
    // Random homes near the centre, random angles, all white.
    virtual void scatter();
    // Homes on random points of the logo's strokes, with their colour and direction.
    virtual void attachTo(const ZVLLogo& logo);

    const util::Vector<Particle>& particles() const { return particles_; }
    util::Vector<Particle>& particles() { return particles_; }

private:
    util::Vector<Particle> particles_;
    float damping_ = 0;
    float stiffness_ = 0;
    gl::Texture2D texture_;
    std::unique_ptr<gl::ShaderProgram> program_;
};

}  // namespace demo
