// Colour conversions for the effects' palettes: hue-saturation-lightness to linear RGBA.
#pragma once

#include "util/geometry/vec4.h"

namespace util {

// Hue in turns (1 is a full circle, wrapped into [0, 1)), saturation and lightness in [0, 1];
// alpha passes through. Returns (red, green, blue, alpha).
geometry::vec4f hslToRgb(float hue, float saturation, float lightness, float alpha);

}  // namespace util
