// The street of the first paper scene: the grey tower, the escalator's two halves and the two
// walls of houses with their lit windows. Each recomputes its place from the scene's local time
// (walls rise from below during beats 1 and 2, the escalator halves slide in from the sides
// during beat 3, the tower fades in over the first 8 beats).
#pragma once

#include "demo/paperobject.h"
#include "util/geometry/vec4.h"

namespace demo::scene20 {

// A plain shape: drawn with the stage's flat-colour program.
class StreetShape : public PaperObject {
public:
    StreetShape(const PaperStage& stage, util::geometry::vec3f position) : PaperObject(position), stage_(stage) {}

protected:
    // Makes the stage's flat-colour program current.
    void useProgram();

    const PaperStage stage_;
};

// A tower that narrows as it rises, widens into a pod near the top and ends in a thin spire;
// a half-transparent pass slightly wider than the opaque one softens its sides.
class Tour : public StreetShape {
public:
    explicit Tour(const PaperStage& stage) : StreetShape(stage, {0, 0, 0}) {}
    void drawShape(double localTime) override;
    void update(float dt, double localTime) override;

    util::geometry::vec4f color;
};

// The escalator's left half: the landing block and the slope down to the right.
class Escalator : public StreetShape {
public:
    explicit Escalator(const PaperStage& stage) : StreetShape(stage, {-5, 0, 0}) {}
    void drawShape(double localTime) override;
    void update(float dt, double localTime) override;
};

// The escalator's right half: the lower landing.
class EscalatorPart2 : public StreetShape {
public:
    explicit EscalatorPart2(const PaperStage& stage) : StreetShape(stage, {-5, 0, 0}) {}
    void drawShape(double localTime) override;
    void update(float dt, double localTime) override;
};

// The left wall of houses, reaching past the left edge of any screen shape.
class MurG : public StreetShape {
public:
    explicit MurG(const PaperStage& stage) : StreetShape(stage, {0, -5, 0}) {}
    void drawShape(double localTime) override;
    void update(float dt, double localTime) override;
};

// The right wall of houses, lower than the left one.
class MurD : public StreetShape {
public:
    explicit MurD(const PaperStage& stage) : StreetShape(stage, {0, -5, 0}) {}
    void drawShape(double localTime) override;
    void update(float dt, double localTime) override;
};

}  // namespace demo::scene20
