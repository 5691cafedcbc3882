// The program-wide pseudo-random generator: one 32-bit linear congruential state, zero at
// start-up and never seeded, so every run draws the same sequence. Not thread-safe: only the
// main thread draws from it (audio modules keep their own state words).
#pragma once

#include <cstdint>

namespace util {

// Advances the generator (state * 1664525 + 1013904223 modulo 2^32) and returns state / 2^32
// as a float in [0, 1). The states closest to 2^32 round to 1.0 in float; they return the
// largest float below 1 instead.
float random();

// The current state word; setting it replays the sequence from that point (tests, and effects
// that must restart a stream).
std::uint32_t randomState();
void setRandomState(std::uint32_t state);

}  // namespace util
