// The opening scene: a white page on which soft grey ripples spread from points that pulse with
// the music, while four short messages appear one after another, timed in beats.
#pragma once

#include <array>
#include <memory>

#include "demo/effect.h"
#include "gl/shaderprogram.h"
#include "util/geometry/vec4.h"

namespace demo {

class Scene10 : public Effect {
public:
    static constexpr int RIPPLE_COUNT = 12;

    Scene10(util::geometry::vec2d interval, int layer);

    void load() override;
    void update(double dt) override;
    void draw() override;
    bool usesPaper() const override { return true; }

    // x, y = centre, z = growth (negative = free slot), w = strength.
    const std::array<util::geometry::vec4f, RIPPLE_COUNT>& ripples() const { return ripples_; }
    int spawnCount() const { return spawnCount_; }

private:
    void spawn(float x, float y);
    float musicLevel() const;
    // Rings of a ripple of growth z and strength w centred on (x, y): a dark band of radius
    // 2 z that fades outward quickly and inward slowly; nothing for a negative z. The ripple
    // program must be current. Sets texture coordinates 1 to 3.
    void drawRipple(float x, float y, float z, float w, float musicLevel);

    gl::ShaderProgram* rippleProgram_ = nullptr;
    int nextRipple_ = 0;
    std::array<util::geometry::vec4f, RIPPLE_COUNT> ripples_{};
    float lastSpawnTime_ = -10;
    int spawnCount_ = 0;
};

}  // namespace demo
