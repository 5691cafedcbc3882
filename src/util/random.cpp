// Numerical Recipes' LCG constants (Knuth's table): full period 2^32 with a cheap step.
#include "util/random.h"

#include <cmath>

namespace util {

namespace {

std::uint32_t state = 0;

}  // namespace

float random() {
    state = state * 1664525u + 1013904223u;
    const float value = static_cast<float>(state / 4294967296.0);
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

float bellRandom() {
    const float u1 = random();
    const float u2 = random();
    const float u3 = random();
    return (u1 + u2 + u3 - 1.5f) / 1.5f;
}

std::uint32_t randomState() { return state; }

void setRandomState(std::uint32_t newState) { state = newState; }

}  // namespace util
