// A flat shape of the paper scenes: placed by a translation, a turn about z and a uniform scale,
// it emits its own geometry in its own coordinates and advances with the scene's local time.
// What it takes from its scene, it is given as a PaperStage when made and the local time at
// each call, so that it needs no way back to the scene.
#pragma once

#include "util/geometry/vec3.h"

namespace gl {
class ShaderProgram;
}

namespace demo {

// What the parts of a paper scene share, fixed once the scene has loaded: the flat-colour
// program that plain shapes draw with, the beat's length in seconds and the picture's aspect
// ratio (width / height).
struct PaperStage {
    gl::ShaderProgram& program;
    float beatLength = 0;
    float ratio = 0;
};

class PaperObject {
public:
    explicit PaperObject(util::geometry::vec3f position) : position(position) {}
    virtual ~PaperObject() = default;
    PaperObject(const PaperObject&) = delete;
    PaperObject& operator=(const PaperObject&) = delete;

    // Emits the shape in its own coordinates with the current matrices; localTime: the scene's
    // local time in seconds.
    virtual void drawShape(double localTime) = 0;
    // dt: seconds since the last update; localTime: the scene's local time in seconds.
    virtual void update(float dt, double localTime) = 0;

    // Draws the shape placed: position, then angle (degrees about z), then scale. Leaves the
    // model-view matrix as it found it, and the matrix mode at model-view.
    void render(double localTime);

    util::geometry::vec3f position;
    float angle = 0;
    float scale = 1;
};

}  // namespace demo
