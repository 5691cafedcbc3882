// The standard HSL-to-RGB construction: a lightness band [p, q] and one piecewise-linear
// channel ramp evaluated a third of a turn apart for red, green and blue.
#include "util/colors.h"

#include <cmath>

namespace util {

namespace {

float channel(float p, float q, float t) {
    t -= std::floor(t);
    if (6 * t < 1) return p + (q - p) * 6 * t;
    if (2 * t < 1) return q;
    if (3 * t < 2) return p + (q - p) * (2.0f / 3.0f - t) * 6;
    return p;
}

}  // namespace

geometry::vec4f hslToRgb(float hue, float saturation, float lightness, float alpha) {
    const float q = lightness < 0.5f ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const float p = 2 * lightness - q;
    return {channel(p, q, hue + 1.0f / 3.0f), channel(p, q, hue), channel(p, q, hue - 1.0f / 3.0f), alpha};
}

}  // namespace util
