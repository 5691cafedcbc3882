// The closing scene: eight pastel balls drift around the centre like weights on soft springs,
// and a full-screen shader renders them as lit spheres on a dark ground from a few uniform
// arrays (colours, positions seen from a fixed camera, intensities).
#pragma once

#include <memory>
#include <vector>

#include "demo/effect.h"
#include "gl/shaderprogram.h"
#include "util/geometry/vec3.h"
#include "util/geometry/vec4.h"

namespace demo {

class BallEffect : public Effect {
public:
    static constexpr int BALL_COUNT = 8;

    struct Ball {
        util::geometry::vec3f position;  // scene units, starts inside (-1, 1)³
        util::geometry::vec3f velocity;  // scene units per second
        util::geometry::vec4f color;
        float intensity = 0;  // in [0, 1), handed to the shader unchanged
    };

    BallEffect(util::geometry::vec2d interval, int layer);

    // Seven random draws per ball in order: position x, y, z (bell-shaped), velocity x, y, z
    // (bell-shaped, halved), intensity (uniform); ball i takes hue i / 8 at saturation 0.4 and
    // lightness 0.5. Then builds the program.
    void load() override;
    // Undamped springs of constant 0.5 / s² around the origin, kept moving by a random walk of
    // the velocities (nine draws per ball, even when dt is 0).
    void update(double dt) override;
    void draw() override;
    bool usesPaper() const override { return false; }

    // Fills the uniform arrays from the balls: the positions as the camera at (0, 0, -2) looking
    // at the origin sees them.
    void fillUniforms();

    std::vector<Ball>& balls() { return balls_; }
    const std::vector<util::geometry::vec4f>& colors() const { return colors_; }
    const std::vector<util::geometry::vec3f>& positions() const { return positions_; }
    const std::vector<float>& intensities() const { return intensities_; }

private:
    std::vector<Ball> balls_;
    std::unique_ptr<gl::ShaderProgram> program_;
    std::vector<util::geometry::vec4f> colors_;
    std::vector<util::geometry::vec3f> positions_;
    std::vector<float> intensities_;
};

}  // namespace demo
