// The first paper scene: a street of black cut-outs on the paper overlay (a grey tower, two
// walls of houses with lit windows rising from below, an escalator sliding in from both sides)
// where one small figure a beat walks down the escalator and off to the right, hopping on four
// fixed beats. The twenty-fifth figure is orange; from beat 32 everyone halts, the view centres
// on it while it turns into another picture with a black dot, and from beat 40 the picture
// spins one turn while zooming into that dot.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "demo/effect.h"
#include "demo/paperobject.h"
#include "gl/shaderprogram.h"

namespace demo {

namespace scene20 {
class Silhouette;
}

class Scene20 : public Effect {
public:
    static constexpr int SILHOUETTE_COUNT = 32;
    // The spawn number of the orange figure; it is always the ring's entry of the same index.
    static constexpr int ORANGE_FIGURE = 24;

    Scene20(util::geometry::vec2d interval, int layer);
    ~Scene20() override;

    void load() override;
    void update(double dt) override;
    void draw() override;
    bool usesPaper() const override { return true; }

    // The view at local time lt (seconds) for beats of b seconds: zoom, spin (radians) and the
    // share f of the way the view has moved to centre the orange figure.
    static float zoom(float lt, float b);
    static float spin(float lt, float b);
    static float follow(float lt, float b);

    // The plain shapes' program, also used for the orange figure's dot.
    gl::ShaderProgram& program() { return *program_; }
    // Update and drawing order: the tower, the 32 figures in ring order, the escalator's two
    // halves, the left wall, the right wall.
    const std::vector<std::unique_ptr<PaperObject>>& objects() const { return objects_; }
    const scene20::Silhouette& silhouette(int i) const { return *silhouettes_.at(static_cast<size_t>(i)); }
    int spawnCount() const { return spawnCount_; }

private:
    void startFigure();

    gl::ShaderProgram* program_ = nullptr;
    std::vector<std::unique_ptr<PaperObject>> objects_;
    std::array<scene20::Silhouette*, SILHOUETTE_COUNT> silhouettes_{};
    int nextSilhouette_ = 0;
    int spawnCount_ = 0;
    float spawnTimer_ = 0;
};

}  // namespace demo
