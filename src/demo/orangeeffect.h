// The orange glow between the two paper scenes: five points drift on soft springs near the
// centre and a full-screen shader lights a hexagon pattern and a grain picture with them,
// warm on dark. The weights of the points rotate with the beat, the zoom falls from a close-up
// over the first two beats and swings with the music, and in the last quarter the camera backs
// away until the glow dissolves into the distance.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "demo/effect.h"
#include "gl/shaderprogram.h"
#include "gl/texture2d.h"
#include "util/geometry/vec3.h"
#include "util/geometry/vec4.h"

namespace demo {

class OrangeEffect : public Effect {
public:
    static constexpr int BALL_COUNT = 5;

    struct Ball {
        util::geometry::vec3f position;
        util::geometry::vec3f velocity;
        util::geometry::vec4f color;  // neither set nor read here
        float unused = 0;
    };

    // What the shader receives for the points at the current time.
    struct Points {
        std::array<util::geometry::vec3f, BALL_COUNT> positions;  // seen from the camera
        std::array<float, BALL_COUNT> intensities;
    };

    OrangeEffect(util::geometry::vec2d interval, int layer);

    // Scatters the points (four bell-shaped draws each: position x, y, velocity x, y), then
    // loads the pictures and the program.
    void load() override;
    // Springs of constant 0.3 / s² without damping, and a weak random push in x, y, z.
    void update(double dt) override;
    void draw() override;
    bool usesPaper() const override { return false; }

    // The weight of point i at local beat `localBeat`: 4, 6, 8, 10 or 12, rotating by one point
    // per beat.
    static int weight(int localBeat, int i);
    // Camera distance: 1 until beat 12, then growing almost linearly to 10000 at beat 16.
    float cameraDistance() const;
    // 20 at the start, settling at 1 / 1.05 after two beats, plus 0.2 × the music level.
    float zoom(float musicLevel) const;
    Points points() const;

    std::vector<Ball>& balls() { return balls_; }

private:
    std::vector<Ball> balls_;
    std::unique_ptr<gl::ShaderProgram> program_;
    gl::Texture2D pattern_;
    gl::Texture2D grain_;
};

}  // namespace demo
