// The street of the first paper scene: the grey tower, the escalator's two halves and the two
// walls of houses with their lit windows. Each recomputes its place from the scene's local time
// (walls rise from below during beats 1 and 2, the escalator halves slide in from the sides
// during beat 3, the tower fades in over the first 8 beats).
#pragma once

#include "demo/paperobject.h"
#include "util/geometry/vec4.h"

namespace demo {

class Scene20;

namespace scene20 {

// A plain shape: drawn with the scene's flat-colour program.
class StreetShape : public PaperObject {
public:
    StreetShape(Scene20& scene, util::geometry::vec3f position) : PaperObject(position), scene_(scene) {}

protected:
    // Makes the scene's flat-colour program current.
    void useProgram();
    float beatLength() const;
    float ratio() const;

    Scene20& scene_;
};

// A tower that narrows as it rises, widens into a pod near the top and ends in a thin spire;
// a half-transparent pass slightly wider than the opaque one softens its sides.
class Tour : public StreetShape {
public:
    explicit Tour(Scene20& scene) : StreetShape(scene, {0, 0, 0}) {}
    void drawShape() override;
    void update(float dt, float localTime) override;

    util::geometry::vec4f color;
};

// The escalator's left half: the landing block and the slope down to the right.
class Escalator : public StreetShape {
public:
    explicit Escalator(Scene20& scene) : StreetShape(scene, {-5, 0, 0}) {}
    void drawShape() override;
    void update(float dt, float localTime) override;
};

// The escalator's right half: the lower landing.
class EscalatorPart2 : public StreetShape {
public:
    explicit EscalatorPart2(Scene20& scene) : StreetShape(scene, {-5, 0, 0}) {}
    void drawShape() override;
    void update(float dt, float localTime) override;
};

// The left wall of houses, reaching past the left edge of any screen shape.
class MurG : public StreetShape {
public:
    explicit MurG(Scene20& scene) : StreetShape(scene, {0, -5, 0}) {}
    void drawShape() override;
    void update(float dt, float localTime) override;
};

// The right wall of houses, lower than the left one.
class MurD : public StreetShape {
public:
    explicit MurD(Scene20& scene) : StreetShape(scene, {0, -5, 0}) {}
    void drawShape() override;
    void update(float dt, float localTime) override;
};

}  // namespace scene20
}  // namespace demo
