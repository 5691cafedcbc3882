// A walking figure of the first paper scene: a textured cut-out that steps onto the escalator
// from behind the left wall, walks down it and off behind the right wall, hopping around four
// fixed beats. Its picture is one of four; the orange figure cross-fades from the first to the
// fourth and shows a black dot through the hole of the fourth.
#pragma once

#include <array>

#include "demo/paperobject.h"
#include "util/geometry/vec4.h"

namespace demo {

class PaperPictures;
class Resources;

namespace scene20 {

class Silhouette : public PaperObject {
public:
    // The four pictures of the figures, from the demo's resources: loaded for the first figure
    // and shared by the others.
    static PaperPictures& pictures(Resources& resources);

    // The dot is drawn with the stage's program. walk: position along the path in [0, 1]; at
    // or below -0.1 the figure is inactive.
    Silhouette(const PaperStage& stage, PaperPictures& pictures, float walk);
    ~Silhouette() override;

    void drawShape(double localTime) override;
    void update(float dt, double localTime) override;

    // Sends the figure from the start of its path with picture `kind` (0 to 3) in `color`.
    void start(int kind, util::geometry::vec4f color);

    // Where a figure stands at walk p when the scene is at `beats` beats of local time (not
    // truncated): along the corners (-1, 0.2), (-0.6, 0.2), (0.4, -0.6), (1, -0.6), not clamped
    // past the last, 0.02 above the path and up to 0.12 higher in a hop around beats 16.5,
    // 20.5, 24.5 and 28.5 (earlier the further along the walk).
    static util::geometry::vec3f pathPosition(float p, float beats);

    bool active() const { return walk > -0.1f; }

    util::geometry::vec4f color{1, 1, 1, 1};
    float walk;
    int kind = 0;

private:
    void drawDot(float alpha);

    const PaperStage stage_;
    PaperPictures& pictures_;
};

}  // namespace scene20
}  // namespace demo
