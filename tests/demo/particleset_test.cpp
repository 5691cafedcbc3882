// The particle swarm with its real sprite picture and program: springs, jitter and damping,
// scattering and attaching to a logo, and sprites drawn where the transform puts them.
#include "demo/particleset.h"

#include <gtest/gtest.h>

#include <cmath>

#include "demo/zvllogo.h"
#include "gl/state.h"
#include "support/glwindow.h"
#include "util/random.h"
#include "support/tempdir.h"

namespace {

using demo::Particle;
using demo::ParticleSet;
using util::geometry::mat4f;
using util::geometry::vec3f;
using util::geometry::vec4f;

constexpr const char* SPRITE = "data/tex/particle2.png";

class ParticleSetTest : public support::GLTest {};

TEST_F(ParticleSetTest, ZeroStepMovesNothingButDrawsTheJitterAndCopiesTheAngle) {
    ParticleSet set(50, SPRITE);
    EXPECT_EQ(set.stiffness(), 20);
    EXPECT_EQ(set.damping(), 8);
    set.scatter();
    for (Particle& p : set.particles()) p.velocity = vec3f(0.5f, -1, 2);
    const util::Vector<Particle> before = set.particles();
    const std::uint32_t state = util::randomState();
    set.update(0, 10);
    const std::uint32_t after = util::randomState();
    for (int i = 0; i < 50; ++i) {
        const Particle& p = set.particles()[i];
        EXPECT_EQ(p.position, before[i].position) << i;
        EXPECT_EQ(p.velocity, before[i].velocity) << i;
        EXPECT_EQ(p.drawnAngle, before[i].angle) << i;
    }
    // Three jitter values a particle, drawn even when they cannot act.
    util::setRandomState(state);
    for (int i = 0; i < 50 * 3; ++i) util::random();
    EXPECT_EQ(util::randomState(), after);
}

TEST_F(ParticleSetTest, SpringsPullEveryParticleHomeAndJitterShakesItThere) {
    ParticleSet set(SPRITE);
    set.setStiffness(20);
    set.setDamping(8);
    set.addParticle(vec3f(3, -2, 1));
    set.addParticle(vec3f(0, 0, 0));
    Particle& resting = set.particles()[1];
    resting.position = resting.home;
    const vec3f home = resting.home;
    set.update(1 / 60.0f, 0);
    // At its home the spring has no force: only the jitter moved it, by less than
    // (jitter / 2) dt^2.
    const float moved = (set.particles()[1].position - home).length();
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, 1.5f * 0.5f / 3600 * 1.01f);
    // Even the weakest spring (half the stiffness) brings a particle from 3.7 away to rest
    // within four seconds.
    for (int i = 0; i < 240; ++i) set.update(1 / 60.0f, 0);
    for (const Particle& p : set.particles()) EXPECT_LT((p.position - p.home).length(), 0.05f) << "after four seconds";
    // Strong agitation throws the swarm about.
    for (int i = 0; i < 30; ++i) set.update(1 / 60.0f, 10);
    float spread = 0;
    for (const Particle& p : set.particles()) spread = std::max(spread, (p.position - p.home).length());
    EXPECT_GT(spread, 0.02f);
}

TEST_F(ParticleSetTest, ScatteredParticlesAreWhiteAndAttachedOnesTakeTheirStrokesColour) {
    ParticleSet set(200, SPRITE);
    set.scatter();
    for (const Particle& p : set.particles()) {
        EXPECT_EQ(p.color, vec3f(1, 1, 1));
        EXPECT_LT(std::abs(p.home.x), 1);
        EXPECT_LT(std::abs(p.home.y), 1);
        EXPECT_EQ(p.home.z, 0);
        EXPECT_LE(std::abs(p.angle), 3.1416f);
    }
    // A red horizontal bar: after fitting it runs along y = 0 from x = -0.5 to 0.5.
    support::TempDir dir;
    const demo::ZVLLogo logo(dir.write("bar.zvl", "ZVL version 1 color 255 0 0 curve3 0 0 100 0 200 0"));
    set.attachTo(logo);
    for (const Particle& p : set.particles()) {
        EXPECT_EQ(p.color, vec3f(1, 0, 0));
        EXPECT_NEAR(p.home.y, 0, 1e-6);
        EXPECT_LE(std::abs(p.home.x), 0.5f);
        EXPECT_EQ(p.home.z, 0);
        EXPECT_LT(std::abs(p.angle), 0.1f + 1e-6f);  // the stroke's angle 0, plus up to 0.1
    }
}

TEST_F(ParticleSetTest, SpritesAreDrawnWhereTheTransformPutsThem) {
    // One sprite at x = 0.5 in a 64 x 64 window with identity matrices. Through
    // diag(1/8, 1/8, 1, 1/4) it lands at x = 0.25 (pixel column 40) with a half-size of
    // 0.075 x 4 (9.6 pixels); with w = -1/4 (behind the eye) its quad is mirrored through its
    // centre and covers the same place; with alpha 0 nothing shows.
    auto transform = [](float xy, float w) { return mat4f(xy, 0, 0, 0, 0, xy, 0, 0, 0, 0, 1, 0, 0, 0, 0, w); };
    const struct {
        mat4f transform;
        float alpha;
        bool shows;
    } cases[] = {
        {transform(0.125f, 0.25f), 1, true},
        {transform(-0.125f, -0.25f), 1, true},
        {transform(0.125f, 0.25f), 0, false},
    };
    for (const auto& c : cases) {
        ParticleSet set(SPRITE);
        set.addParticle(vec3f(0.5f, 0, 0));
        set.particles()[0].color = vec3f(0, 1, 0);
        support::GLWindow::beginPlainFrame();
        set.draw(c.transform, 1, c.alpha);
        const auto centre = support::GLWindow::readPixel(40, 32);
        if (c.shows) {
            EXPECT_GT(centre.g, 0.5f) << support::toString(centre);
            EXPECT_LT(centre.r, 0.05f) << support::toString(centre);
        } else {
            EXPECT_LT(centre.g, 0.05f) << support::toString(centre);
        }
        // Outside the sprite's diamond.
        EXPECT_LT(support::GLWindow::readPixel(54, 32).g, 0.05f);
        EXPECT_LT(support::GLWindow::readPixel(20, 32).g, 0.05f);
        EXPECT_TRUE(gl::GL::check());
    }
}

}  // namespace
