// The black frame and ledge of the second paper scene: the frame closes in from just outside a
// 4:3 picture to a border 0.2 wide during the first beat, the ledge grows from the left edge to
// the right edge during the second. Its constants assume a 4:3 picture whatever the screen.
#pragma once

#include "demo/paperobject.h"

namespace demo {

class Scene30;

namespace scene30 {

class Walls : public PaperObject {
public:
    explicit Walls(Scene30& scene) : PaperObject({0, 0, 0}), scene_(scene) {}

    void drawShape() override;
    void update(float dt, float localTime) override;

private:
    Scene30& scene_;
};

}  // namespace scene30
}  // namespace demo
