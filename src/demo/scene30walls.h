// The black frame and ledge of the second paper scene: the frame closes in from just outside a
// 4:3 picture to a border 0.2 wide during the first beat, the ledge grows from the left edge to
// the right edge during the second. Its constants assume a 4:3 picture whatever the screen.
#pragma once

#include "demo/paperobject.h"

namespace demo::scene30 {

class Walls : public PaperObject {
public:
    // Drawn with the stage's flat-colour program, timed by its beat.
    explicit Walls(const PaperStage& stage) : PaperObject({0, 0, 0}), stage_(stage) {}

    void drawShape(double localTime) override;
    void update(float dt, double localTime) override;

private:
    const PaperStage stage_;
};

}  // namespace demo::scene30
