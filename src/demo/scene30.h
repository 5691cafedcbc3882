// The second paper scene: on a white ground a black frame closes in around the picture during
// the first beat and a black ledge grows across the middle during the second; from beat 2 one
// small figure a beat walks the upper level to the right in a pulsing gait, drops to the lower
// level and walks back to the left at an even pace, changing its picture as it changes level.
// The thirteenth figure is orange and keeps its picture.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "demo/effect.h"
#include "demo/paperobject.h"
#include "gl/shaderprogram.h"

namespace demo {

namespace scene30 {
class Silhouette;
}

class Scene30 : public Effect {
public:
    static constexpr int SILHOUETTE_COUNT = 32;
    // The spawn number of the orange figure.
    static constexpr int ORANGE_FIGURE = 12;

    Scene30(util::geometry::vec2d interval, int layer);
    ~Scene30() override;

    void load() override;
    void update(double dt) override;
    void draw() override;
    bool usesPaper() const override { return true; }

    // The frame's and ledge's flat-colour program.
    gl::ShaderProgram& program() { return *program_; }
    // The 32 figures in ring order, then the walls (drawn over them).
    const std::vector<std::unique_ptr<PaperObject>>& objects() const { return objects_; }
    const scene30::Silhouette& silhouette(int i) const { return *silhouettes_.at(static_cast<size_t>(i)); }
    int spawnCount() const { return spawnCount_; }

private:
    void startFigure();

    gl::ShaderProgram* program_ = nullptr;
    std::vector<std::unique_ptr<PaperObject>> objects_;
    std::array<scene30::Silhouette*, SILHOUETTE_COUNT> silhouettes_{};
    int nextSilhouette_ = 0;
    int spawnCount_ = 0;
    float spawnTimer_ = 0;
};

}  // namespace demo
