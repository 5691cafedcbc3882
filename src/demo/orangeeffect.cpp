// OrangeEffect: the drifting points, the camera that backs away, and the full-screen pass.
#include "demo/orangeeffect.h"

#include "demo/demo.h"
#include "util/geometry/mat4.h"
#include "util/math.h"
#include "util/random.h"

namespace demo {

using util::geometry::mat4f;
using util::geometry::vec3f;
using util::geometry::vec4f;

OrangeEffect::OrangeEffect(util::geometry::vec2d interval, int layer) : Effect("OrangeEffect", interval, layer) {}

void OrangeEffect::load() {
    // Replaces any earlier points, so a repeated load starts again with BALL_COUNT points at rest
    // before the draws below.
    balls_.assign(BALL_COUNT, Ball{});
    for (Ball& ball : balls_) {
        // Each draw has its own statement because C++ leaves the order of evaluating function
        // arguments open; inside the vec3f call, x and y could swap their draws between compilers.
        const float px = util::bellRandom();
        const float py = util::bellRandom();
        ball.position = vec3f(px, py, 0);
        const float vx = util::bellRandom();
        const float vy = util::bellRandom();
        ball.velocity = vec3f(vx, vy, 0);
    }
    pattern_ = gl::loadTexture("data/tex/hex_r.jpg", {.wrap = gl::Wrap::REPEAT});
    grain_ = gl::loadTexture("data/tex/orangegrain.jpg", {.wrap = gl::Wrap::REPEAT, .mipmaps = true});
    program_ = std::make_unique<gl::ShaderProgram>("data/shaders/orange_vertex.glsl", "data/shaders/orange_pixel.glsl");
    program_->setTexture("tex", 0, pattern_);
    program_->setTexture("grain", 1, grain_);
}

void OrangeEffect::update(double dt) {
    const auto step = static_cast<float>(dt);
    const float k = step * 0.03f;
    for (Ball& ball : balls_) {
        const float gx = util::bellRandom();
        const float gy = util::bellRandom();
        const float gz = util::bellRandom();
        // Both changes of velocity come before the move, so the position advances with the new
        // velocity. Moving with the old one would make these undamped springs gain energy step
        // after step. The push also has a z part, so points leave the plane z = 0 they start in.
        ball.velocity += vec3f(gx, gy, gz) * k;
        ball.velocity += (vec3f(0, 0, 0) - ball.position) * 0.3f * step;
        ball.position += ball.velocity * step;
    }
}

// At local beat 3 point 4 gets 2 * (7 % 5) + 4 = 8, the weight point 0 takes over at beat 4
// divided no further: (4 + 0) % 5 = 4 gives it 12. The sum localBeat + i must not be negative, as
// the remainder would then be negative too and the weight fall below 4.
int OrangeEffect::weight(int localBeat, int i) { return 2 * ((localBeat + i) % BALL_COUNT) + 4; }

float OrangeEffect::cameraDistance() const {
    const float b = beatLength();
    const auto lt = static_cast<float>(localTime());
    // The smooth term takes away the resting distance of 1 while the linear one adds the retreat:
    // halfway, at beat 14, the distance is 1 - 0.5 + 5000 = 5000.5.
    return 1 - util::smoothstep(12 * b, 16 * b, lt) + 10000 * util::linearstep(12 * b, 16 * b, lt);
}

float OrangeEffect::zoom(float musicLevel) const {
    const auto lt = static_cast<float>(localTime());
    // The 0.05 keeps the divisor above zero at the start, where smoothstep is 0, and so sets the
    // opening zoom of 1 / 0.05 = 20.
    return 1 / (util::smoothstep(0.0f, 2 * beatLength(), lt) + 0.05f) + 0.2f * musicLevel;
}

OrangeEffect::Points OrangeEffect::points() const {
    const float b = beatLength();
    const auto lt = static_cast<float>(localTime());
    const float d = cameraDistance();
    const mat4f view = util::geometry::lookAt(vec3f(0, 0, -d), vec3f(0, 0, 0), vec3f(0, 1, 0));
    // Crossfades two intensity rules: up to beat 4 the weight over q.w counts alone, from beat 8
    // the weight times the depth p.z.
    const float s = util::smoothstep(4 * b, 8 * b, lt);
    Points out{};
    // The second bound allows a call before load() has made the points; entries not reached stay
    // zero from the initialisation of out.
    for (int i = 0; i < BALL_COUNT && i < static_cast<int>(balls_.size()); ++i) {
        const vec4f q = view * vec4f(balls_[i].position, 1);
        const vec3f p = q.xyz() / q.w;
        const auto w = static_cast<float>(weight(localBeat(), i));
        out.positions[i] = p;
        out.intensities[i] = s * (w * p.z) + (1 - s) * (w / q.w);
    }
    return out;
}

void OrangeEffect::draw() {
    const Points p = points();
    // Read once, so that env and zoom follow the same music level within a frame.
    const float level = demo()->musicLevel();
    demo()->beginScenePass(*program_, {.space = Space::Height, .textured = true});
    program_->setUniform("pos", std::span<const vec3f>(p.positions));
    program_->setUniform("intensity", std::span<const float>(p.intensities));
    program_->setUniform("localTime", static_cast<float>(localTime()));
    program_->setUniform("env", level);
    program_->setUniform("zoom", zoom(level));
    drawScreenQuad(demo()->ratio());
}

}  // namespace demo
