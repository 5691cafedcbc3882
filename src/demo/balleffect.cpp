// BallEffect: the springs, the camera transform of the uniform arrays and the full-screen pass.
#include "demo/balleffect.h"

#include "demo/demo.h"
#include "util/colors.h"
#include "util/geometry/mat4.h"
#include "util/random.h"

namespace demo {

using util::geometry::mat4f;
using util::geometry::vec3f;
using util::geometry::vec4f;

BallEffect::BallEffect(util::geometry::vec2d interval, int layer) : Effect("BallEffect", interval, layer) {}

void BallEffect::load() {
    balls_.assign(BALL_COUNT, Ball{});
    colors_.assign(BALL_COUNT, vec4f());
    positions_.assign(BALL_COUNT, vec3f());
    intensities_.assign(BALL_COUNT, 0.0f);
    for (int i = 0; i < BALL_COUNT; ++i) {
        Ball& ball = balls_[i];
        const float px = util::bellRandom();
        const float py = util::bellRandom();
        const float pz = util::bellRandom();
        ball.position = vec3f(px, py, pz);
        const float vx = util::bellRandom();
        const float vy = util::bellRandom();
        const float vz = util::bellRandom();
        ball.velocity = vec3f(vx, vy, vz) * 0.5f;
        ball.intensity = util::random();
        ball.color = util::hslToRgb(static_cast<float>(i) / BALL_COUNT, 0.4f, 0.5f, 1.0f);
    }
    program_ = std::make_unique<gl::ShaderProgram>("data/shaders/ball_vertex.glsl", "data/shaders/ball_pixel.glsl");
}

void BallEffect::update(double dt) {
    const auto step = static_cast<float>(dt);
    for (Ball& ball : balls_) {
        const float gx = util::bellRandom();
        const float gy = util::bellRandom();
        const float gz = util::bellRandom();
        ball.velocity += vec3f(gx, gy, gz) * 0.5f * step;
        ball.velocity -= ball.position * 0.5f * step;
        ball.position += ball.velocity * step;
    }
}

void BallEffect::fillUniforms() {
    static const mat4f view = util::geometry::lookAt(vec3f(0, 0, -2), vec3f(0, 0, 0), vec3f(0, 1, 0));
    for (size_t i = 0; i < balls_.size() && i < colors_.size(); ++i) {
        const vec4f q = view * vec4f(balls_[i].position, 1);
        colors_[i] = balls_[i].color;
        positions_[i] = q.xyz() / q.w;
        intensities_[i] = balls_[i].intensity;
    }
}

void BallEffect::draw() {
    fillUniforms();
    beginFlatPass(*program_, Space::Height, Blending::Off, true);
    program_->setUniform("col", std::span<const vec4f>(colors_));
    program_->setUniform("pos", std::span<const vec3f>(positions_));
    program_->setUniform("intensity", std::span<const float>(intensities_));
    program_->setUniform("localTime", static_cast<float>(localTime()));
    program_->setUniform("progression", static_cast<float>(progress()));
    drawScreenQuad(demo()->ratio());
}

}  // namespace demo
