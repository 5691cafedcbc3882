// A flat translucent colour over the whole picture that travels through a list of RGBA keys
// during the effect's interval: scenes dissolve into each other through black or white.
#pragma once

#include <span>
#include <vector>

#include "demo/effect.h"
#include "gl/shaderprogram.h"
#include "util/geometry/vec4.h"

namespace demo {

// The colour at parameter t over keys one unit apart: the first key below 0, the last key from
// n - 1 on, linear in between. `keys` must not be empty.
util::geometry::vec4f interpolateKeys(float t, std::span<const util::geometry::vec4f> keys);

class Fade : public Effect {
public:
    Fade(util::geometry::vec2d interval, int layer, std::vector<util::geometry::vec4f> keys);

    void load() override;
    // Keys are spaced 1/n of the interval apart, so the last key is held for the final n-th.
    void update(double dt) override;
    void draw() override;
    bool usesPaper() const override { return false; }

    util::geometry::vec4f color() const { return color_; }

private:
    std::vector<util::geometry::vec4f> keys_;
    util::geometry::vec4f color_;
    gl::ShaderProgram* program_ = nullptr;
};

}  // namespace demo
