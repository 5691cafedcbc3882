// Scene20: the figures' schedule, the view that halts, centres, spins and zooms, and the order
// in which the street is drawn.
#include "demo/scene20.h"

#include <GL/glew.h>

#include "demo/demo.h"
#include "demo/scene20shapes.h"
#include "demo/scene20silhouette.h"
#include "gl/state.h"
#include "util/geometry/mat4.h"
#include "util/math.h"

namespace demo {

using util::geometry::mat4f;
using util::geometry::vec3f;
using util::geometry::vec4f;

Scene20::Scene20(util::geometry::vec2d interval, int layer) : Effect("Scene20", interval, layer) {}

Scene20::~Scene20() = default;

void Scene20::load() {
    program_ = &demo()->resources().program("put");
    const PaperStage stage{.program = *program_, .beatLength = beatLength(), .ratio = demo()->ratio()};
    PaperPictures& pictures = scene20::Silhouette::pictures(demo()->resources());
    // The figures are created first, so that one spare list can be moved into objects_ after the
    // tower; the order of the pushes below is the order in which objects are updated and drawn.
    std::vector<std::unique_ptr<scene20::Silhouette>> figures;
    for (int i = 0; i < SILHOUETTE_COUNT; ++i)
        figures.push_back(std::make_unique<scene20::Silhouette>(stage, pictures, -1.0f));
    objects_.push_back(std::make_unique<scene20::Tour>(stage));
    for (int i = 0; i < SILHOUETTE_COUNT; ++i) {
        // The plain pointer has to be taken before the move, which empties figures[i]. The figure
        // itself stays at its address, owned by objects_.
        silhouettes_[i] = figures[i].get();
        objects_.push_back(std::move(figures[i]));
    }
    objects_.push_back(std::make_unique<scene20::Escalator>(stage));
    objects_.push_back(std::make_unique<scene20::EscalatorPart2>(stage));
    objects_.push_back(std::make_unique<scene20::MurG>(stage));
    objects_.push_back(std::make_unique<scene20::MurD>(stage));
    spawnTimer_ = 5 * beatLength();
}

void Scene20::startFigure() {
    // Spawn n takes ring slot n % 32, as both counters start at 0 and advance together here. So
    // spawn 24 sits in slot 24, the one draw() centres on, until spawn 56 would reuse it.
    const int n = spawnCount_;
    int kind = 0;
    if (n == 16 || n == 20 || n == 27)
        kind = 1;
    else if (n == 19 || n == 22 || n == 28)
        kind = 2;
    else if (n == ORANGE_FIGURE)
        kind = 3;
    const vec4f color = n == ORANGE_FIGURE ? vec4f(1, 0.5f, 0, 1) : vec4f(0, 0, 0, 1);
    silhouettes_[nextSilhouette_]->start(kind, color);
    nextSilhouette_ = (nextSilhouette_ + 1) % SILHOUETTE_COUNT;
    spawnCount_ += 1;
}

void Scene20::update(double dt) {
    const float b = beatLength();
    // At most one figure a frame: the first 5 beats in, then one a beat.
    spawnTimer_ -= static_cast<float>(dt);
    if (spawnTimer_ < 0) {
        // Adding a beat instead of resetting the timer carries the overshoot over, so the spawns
        // don't drift: with 0.5 s beats, -0.01 becomes 0.49. Spawn n thus falls on the first frame
        // past beat 5 + n.
        spawnTimer_ += b;
        startFigure();
    }
    // This runs after startFigure() because start() leaves the position alone; the new figure gets
    // its place on the path here, before it is drawn.
    for (auto& object : objects_) object->update(static_cast<float>(dt), localTime());
}

// The terms add up: 1.3 at beat 6 plus the drift, and 1 + 0.3 + 1 + 100 + 100 = 202.3 plus the
// drift at beat 48.
float Scene20::zoom(float lt, float b) {
    using util::linearstep;
    using util::smoothstep;
    // The linear term's edges are seconds, not beats: it only drifts by about 0.22.
    return 1 + 0.3f * smoothstep(4 * b, 6 * b, lt) + smoothstep(32 * b, 44 * b, lt) +
           0.4f * linearstep(0.0f, 48.0f, lt) + 100 * smoothstep(40 * b, 48 * b, lt) +
           100 * smoothstep(46 * b, 48 * b, lt);
}

float Scene20::spin(float lt, float b) { return util::TWO_PI * util::smoothstep(40 * b, 48 * b, lt); }

// The move is complete at beat 44, but about 0.74 of it is already done when the spin starts at
// beat 40.
float Scene20::follow(float lt, float b) { return util::smoothstep(32 * b, 44 * b, lt); }

void Scene20::draw() {
    demo()->beginScenePass(*program_, {.space = Space::Height, .blending = Blending::Over});
    // The mirrored left-wall windows and the figures' reflections wind the opposite way to their
    // counterparts, so culling would drop some of them.
    gl::GL::disable({GL_CULL_FACE});

    const auto lt = static_cast<float>(localTime());
    const float b = beatLength();
    // The dot of the orange figure, 0.05 above its centre.
    const vec3f centre = silhouettes_[ORANGE_FIGURE]->position + vec3f(0, 0.05f, 0);
    const float f = follow(lt, b);
    const float z = zoom(lt, b);
    // The rightmost factor acts first: the centre is moved to the origin, then spun and zoomed
    // about it, so at f = 1 it stays put however large z gets. Before spawn 24 starts, its parked
    // position does no harm because f is 0 until beat 32.
    gl::GL::loadMatrix(mat4f::scaling(vec3f(z, z, z)) * mat4f::rotationZ(spin(lt, b)) *
                       mat4f::translation(vec3f(-f * centre.x, -f * centre.y, -f * centre.z)));

    for (auto& object : objects_) object->render(localTime());
}

}  // namespace demo
