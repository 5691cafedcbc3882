// A flat shape of the paper scenes: placed by a translation, a turn about z and a uniform scale,
// it emits its own geometry in its own coordinates and advances with the scene's local time.
#pragma once

#include "util/geometry/vec3.h"

namespace demo {

class PaperObject {
public:
    explicit PaperObject(util::geometry::vec3f position) : position(position) {}
    virtual ~PaperObject() = default;
    PaperObject(const PaperObject&) = delete;
    PaperObject& operator=(const PaperObject&) = delete;

    // Emits the shape in its own coordinates with the current matrices.
    virtual void drawShape() = 0;
    // dt: seconds since the last update; localTime: the scene's local time in seconds.
    virtual void update(float dt, float localTime) = 0;

    // Draws the shape placed: position, then angle (degrees about z), then scale. Leaves the
    // model-view matrix as it found it, and the matrix mode at model-view.
    void render();

    util::geometry::vec3f position;
    float angle = 0;
    float scale = 1;
};

}  // namespace demo
