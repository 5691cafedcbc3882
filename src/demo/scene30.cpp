// Scene30: the figures' schedule and the page they are drawn on.
#include "demo/scene30.h"

#include <GL/glew.h>

#include "demo/demo.h"
#include "demo/scene30silhouette.h"
#include "demo/scene30walls.h"
#include "gl/state.h"

namespace demo {

using util::geometry::vec4f;

Scene30::Scene30(util::geometry::vec2d interval, int layer) : Effect("Scene30", interval, layer) {}

Scene30::~Scene30() = default;

void Scene30::load() {
    program_ = &demo()->resources().program("put");
    const PaperStage stage{.program = *program_, .beatLength = beatLength(), .ratio = demo()->ratio()};
    PaperPictures& pictures = scene30::Silhouette::pictures(demo()->resources());
    for (int i = 0; i < SILHOUETTE_COUNT; ++i) {
        auto figure = std::make_unique<scene30::Silhouette>(stage, pictures, -1.0f);
        // The pointer is taken before the move hands ownership to objects_; the figure's address
        // doesn't change.
        silhouettes_[i] = figure.get();
        objects_.push_back(std::move(figure));
    }
    objects_.push_back(std::make_unique<scene30::Walls>(stage));
    spawnTimer_ = 2 * beatLength();
}

void Scene30::startFigure() {
    // The spawn number also sets the phase of the gait. A full walk takes about 10 s, so a slot is
    // free again when its turn comes 32 beats later, provided a beat lasts more than about 0.31 s.
    const int n = spawnCount_;
    if (n == ORANGE_FIGURE)
        silhouettes_[nextSilhouette_]->start(n, scene30::Silhouette::KEEPS_PICTURE, vec4f(1, 0.5f, 0, 1));
    else
        silhouettes_[nextSilhouette_]->start(n, scene30::Silhouette::FIRST_PICTURE, vec4f(0, 0, 0, 1));
    nextSilhouette_ = (nextSilhouette_ + 1) % SILHOUETTE_COUNT;
    spawnCount_ += 1;
}

void Scene30::update(double dt) {
    // The first figure starts 2 beats in, then one a beat.
    spawnTimer_ -= static_cast<float>(dt);
    if (spawnTimer_ < 0) {
        // Keeps the overshoot, so spawns stay on the beat.
        spawnTimer_ += beatLength();
        startFigure();
    }
    for (auto& object : objects_) object->update(static_cast<float>(dt), localTime());
}

void Scene30::draw() {
    demo()->beginScenePass(*program_, {.space = Space::Height, .blending = Blending::Over});
    // A figure's quad reverses its winding when it turns round, so culling would hide one walking
    // direction.
    gl::GL::disable({GL_CULL_FACE});
    // It paints over whatever was drawn before it in the frame.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // The walls come last and hide the change of level: at x = 1.433 a figure spans 1.233 to
    // 1.633, beyond the closed frame's inner edge at 1.133.
    for (auto& object : objects_) object->render(localTime());
}

}  // namespace demo
