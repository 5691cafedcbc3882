// The long middle section of the timeline: the camera flies through a glowing textured tube
// along a random path, at a speed that surges with the music's structure; credits slide
// through in the first half, and in the second a swarm of particles writes twelve greetings
// logos, one every four beats, each flashing on top.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "demo/effect.h"
#include "demo/particleset.h"
#include "demo/tunnelpath.h"
#include "demo/zvllogo.h"
#include "gl/shaderprogram.h"
#include "gl/texture2d.h"
#include "util/geometry/mat4.h"

namespace demo {

class TunnelEffect : public Effect {
public:
    static constexpr int LOGO_COUNT = 12;
    static constexpr int PARTICLE_COUNT = 400;
    // The greetings files under "data/zvl/Greetzs/", in the order they are shown.
    static const std::array<const char*, LOGO_COUNT> LOGO_FILES;

    TunnelEffect(util::geometry::vec2d interval, int layer);

    void load() override;
    void update(double dt) override;
    void draw() override;
    bool usesPaper() const override { return false; }

    // Path parameter (slice units) the camera is at.
    float position() const { return position_; }
    const util::geometry::mat4f& camera() const { return camera_; }
    // The logo the swarm is attached to, or null before the first is due.
    const ZVLLogo* currentLogo() const { return currentLogo_; }
    const ZVLLogo& logo(int i) const { return *logos_[i]; }
    const InterestingTunnelPath& path() const { return *path_; }
    const ParticleSet& particles() const { return *particles_; }

    // Horizontal place of the upper credit line at local beat b of window w (beats 4w..4w+4):
    // at +offscreen, sliding in to 0 during the window's first beat, out to -offscreen during
    // its last.
    static float creditX(float b, int window, float offscreen);

private:
    void drawTube(float level);
    void drawCredits(float level, float bf);

    std::unique_ptr<gl::ShaderProgram> program_;
    // The logos' flat-colour program, shared through the demo's resources.
    gl::ShaderProgram* logoProgram_ = nullptr;
    gl::Texture2D texture_;
    std::unique_ptr<InterestingTunnelPath> path_;
    float position_ = 0;
    util::geometry::mat4f camera_ = util::geometry::mat4f::identity;
    std::array<std::unique_ptr<ZVLLogo>, LOGO_COUNT> logos_;
    std::unique_ptr<ParticleSet> particles_;
    const ZVLLogo* currentLogo_ = nullptr;
};

}  // namespace demo
