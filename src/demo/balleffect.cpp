// BallEffect: the springs, the camera transform of the uniform arrays and the screen drawn in
// tiles, each with the balls that reach it.
#include "demo/balleffect.h"

#include <algorithm>
#include <cmath>
#include <string>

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
    for (int n = 0; n <= BALL_COUNT; ++n)
        programs_[n] =
            std::make_unique<gl::ShaderProgram>("data/shaders/ball_vertex.glsl", "data/shaders/ball_pixel.glsl",
                                                std::vector<std::string>{"#define BALLS " + std::to_string(n)});
    tileColors_.reserve(BALL_COUNT);
    tilePositions_.reserve(BALL_COUNT);
    tileIntensities_.reserve(BALL_COUNT);
    // A software renderer compiles a program for the target it draws into at its first draw:
    // each build draws a quad of no area into the scene target here, so that the first frame
    // of the scene does not wait for nine compilations.
    if (demo() == nullptr) return;
    demo()->beginScenePass(*programs_[BALL_COUNT], {.space = Space::Height, .textured = true});
    for (auto& program : programs_) {
        program->use();
        glBegin(GL_QUADS);
        for (int corner = 0; corner < 4; ++corner) glVertex2f(0, 0);
        glEnd();
    }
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

bool BallEffect::reaches(const vec3f& position, float radius, float x0, float y0, float x1, float y1) {
    const float distance = length(position);
    const float reach = HALO_REACH * radius;
    if (distance <= reach) return true;
    // The pixels reached see the line through the centre within `cone` of its direction.
    const float cone = std::asin(reach / distance);
    const vec3f centre = normalized(vec3f((x0 + x1) / 2, (y0 + y1) / 2, -1.6f));
    // On a plane, the angle from the centre's direction is largest at a corner.
    float spread = 0;
    for (const float x : {x0, x1})
        for (const float y : {y0, y1})
            spread = std::max(spread, std::acos(std::clamp(dot(centre, normalized(vec3f(x, y, -1.6f))), -1.0f, 1.0f)));
    const float angle = std::acos(std::clamp(dot(centre, position / distance), -1.0f, 1.0f));
    const float toLine = std::min(angle, static_cast<float>(M_PI) - angle);
    return toLine < cone + spread + 1e-3f;
}

void BallEffect::draw() {
    fillUniforms();
    demo()->beginScenePass(*programs_[BALL_COUNT], {.space = Space::Height, .textured = true});
    const float r = demo()->ratio();
    const auto lt = static_cast<float>(localTime());
    const auto progression = static_cast<float>(progress());
    for (int ty = 0; ty < TILES_Y; ++ty) {
        for (int tx = 0; tx < TILES_X; ++tx) {
            // The tile's corners, and its texture coordinates: the screen position in height
            // units with y down, as for the whole screen.
            const float x0 = -r + 2 * r * static_cast<float>(tx) / TILES_X;
            const float x1 = -r + 2 * r * static_cast<float>(tx + 1) / TILES_X;
            const float y0 = -1 + 2 * static_cast<float>(ty) / TILES_Y;
            const float y1 = -1 + 2 * static_cast<float>(ty + 1) / TILES_Y;
            tileColors_.clear();
            tilePositions_.clear();
            tileIntensities_.clear();
            for (size_t i = 0; i < positions_.size(); ++i) {
                // The radius is the shader's: 0.2 + 0.08 intensity.
                if (!reaches(positions_[i], 0.2f + 0.08f * intensities_[i], x0, y0, x1, y1)) continue;
                tileColors_.push_back(colors_[i]);
                tilePositions_.push_back(positions_[i]);
                tileIntensities_.push_back(intensities_[i]);
            }
            gl::ShaderProgram& program = *programs_[tilePositions_.size()];
            program.use();
            if (!tilePositions_.empty()) {
                program.setUniform("col", std::span<const vec4f>(tileColors_));
                program.setUniform("pos", std::span<const vec3f>(tilePositions_));
                program.setUniform("intensity", std::span<const float>(tileIntensities_));
            }
            program.setUniform("localTime", lt);
            program.setUniform("progression", progression);
            glBegin(GL_QUADS);
            glTexCoord2f(x0, -y0);
            glVertex2f(x0, y0);
            glTexCoord2f(x1, -y0);
            glVertex2f(x1, y0);
            glTexCoord2f(x1, -y1);
            glVertex2f(x1, y1);
            glTexCoord2f(x0, -y1);
            glVertex2f(x0, y1);
            glEnd();
        }
    }
}

}  // namespace demo
