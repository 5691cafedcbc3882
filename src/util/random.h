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

// The bell-shaped value (u1 + u2 + u3 - 1.5) / 1.5 of three successive draws, in that order:
// in (-1, 1), clustered around 0. The effects' jitter and random walks use it.
float bellRandom();

// The current state word; setting it replays the sequence from that point (tests, and effects
// that must restart a stream).
std::uint32_t randomState();
void setRandomState(std::uint32_t state);

}  // namespace util
