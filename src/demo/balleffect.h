// The closing scene: eight pastel balls drift around the centre like weights on soft springs,
// and a full-screen shader renders them as lit spheres on a dark ground from a few uniform
// arrays (colours, positions seen from a fixed camera, intensities). The screen is drawn in
// tiles, each by a build of the shader for only the balls that reach it: a software renderer
// pays for every ball at every pixel, and a ball's light covers a third of the screen at most.
#pragma once

#include <array>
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
    // The screen's tiles: across and down.
    static constexpr int TILES_X = 16;
    static constexpr int TILES_Y = 9;
    // How far a ball's halo reaches, in ball radii: beyond it the shader's halo term
    // exp(-0.9 h² / r²) is below exp(-12).
    static constexpr float HALO_REACH = 3.6515f;  // sqrt(12 / 0.9)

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

    // Whether a ball at `position` (camera space, the camera looking down -z) with radius
    // `radius` lights any pixel of the screen rectangle from (x0, y0) to (x1, y1), in the
    // shader's units: the ray through (x, y) has the direction (x, y, -1.6). The halo's term
    // depends on the distance between the ray's line and the centre, so a ball behind the
    // camera reaches the pixels opposite it.
    static bool reaches(const util::geometry::vec3f& position, float radius, float x0, float y0, float x1, float y1);

    std::vector<Ball>& balls() { return balls_; }
    const std::vector<util::geometry::vec4f>& colors() const { return colors_; }
    const std::vector<util::geometry::vec3f>& positions() const { return positions_; }
    const std::vector<float>& intensities() const { return intensities_; }

private:
    std::vector<Ball> balls_;
    // programs_[n] draws n balls.
    std::array<std::unique_ptr<gl::ShaderProgram>, BALL_COUNT + 1> programs_;
    std::vector<util::geometry::vec4f> colors_;
    std::vector<util::geometry::vec3f> positions_;
    std::vector<float> intensities_;
    // The balls of one tile, in ball order.
    std::vector<util::geometry::vec4f> tileColors_;
    std::vector<util::geometry::vec3f> tilePositions_;
    std::vector<float> tileIntensities_;
};

}  // namespace demo
