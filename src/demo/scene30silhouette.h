// A walking figure of the second paper scene: along the upper level from left to right with a
// speed that swings once a beat, then along the lower level from right to left at an even
// pace, turned to face its way. It takes its second picture on reaching the lower level,
// except the orange figure, which keeps the first.
#pragma once

#include "demo/paperobject.h"
#include "util/geometry/vec4.h"

namespace demo {

class PaperPictures;
class Resources;

namespace scene30 {

class Silhouette : public PaperObject {
public:
    // Picture kinds: first picture (walker), second picture (shopper), and the orange figure's
    // kind, which shows the first picture and is never switched.
    static constexpr int FIRST_PICTURE = 0;
    static constexpr int SECOND_PICTURE = 1;
    static constexpr int KEEPS_PICTURE = 4;

    // The two pictures of the figures ("tex0" and "tex2" read the first, "tex1" and "tex3" the
    // second), from the demo's resources: loaded for the first figure and shared by the others.
    static PaperPictures& pictures(Resources& resources);

    // The stage gives the beat its gait swings with. At or below walk -0.1 the figure is
    // inactive.
    Silhouette(const PaperStage& stage, PaperPictures& pictures, float walk);
    ~Silhouette() override;

    void drawShape(double localTime) override;
    void update(float dt, double localTime) override;

    // Sends the figure from the start of its path; `spawnNumber` sets the phase of its gait.
    void start(int spawnNumber, int kind, util::geometry::vec4f color);

    // Upper level y = 0.4 from x = -43/30 to 43/30 while p < 0.5, then the lower level y = -0.6
    // back from 43/30 to -43/30.
    static util::geometry::vec3f pathPosition(float p);

    bool active() const { return walk > -0.1f; }

    int number = 0;
    util::geometry::vec4f color{0, 0, 0, 1};
    float walk;
    int kind = FIRST_PICTURE;
    bool facingLeft = false;

private:
    const PaperStage stage_;
    PaperPictures& pictures_;
};

}  // namespace scene30
}  // namespace demo
