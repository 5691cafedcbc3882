// Fade: key interpolation and the full-screen translucent quad.
#include "demo/fade.h"

#include <utility>

#include "demo/demo.h"

namespace demo {

using util::geometry::vec4f;

vec4f interpolateKeys(float t, std::span<const vec4f> keys) {
    const auto n = static_cast<float>(keys.size());
    if (t < 0) return keys.front();
    // Negated so that a NaN t also returns the last key; past this line i + 1 is a valid index.
    if (!(t < n - 1)) return keys.back();
    const auto i = static_cast<size_t>(t);
    const float f = t - static_cast<float>(i);
    return keys[i] * (1 - f) + keys[i + 1] * f;
}

// color_ is computed from the member keys_, not the moved-from parameter, so keys_ must stay
// declared before color_.
Fade::Fade(util::geometry::vec2d interval, int layer, std::vector<vec4f> keys)
    : Effect("Fade", interval, layer), keys_(std::move(keys)), color_(interpolateKeys(0, keys_)) {}

void Fade::load() { program_ = &demo()->resources().program("put"); }

void Fade::update(double) {
    // With 4 keys, progress 0.5 gives t = 2, the third key; from 0.75 on the last one holds.
    color_ = interpolateKeys(static_cast<float>(static_cast<double>(keys_.size()) * progress()), keys_);
}

void Fade::draw() {
    demo()->beginScenePass(*program_, {.blending = Blending::Over});
    glColor4f(color_.x, color_.y, color_.z, color_.w);
    drawQuad({-1, -1, 1, 1});
}

}  // namespace demo
