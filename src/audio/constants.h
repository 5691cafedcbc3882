// The engine's fixed rates and sizes. Every module works on blocks of BLOCK_SIZE frames at
// SAMPLE_RATE; every other rate and length here is derived from those two. Real values exist as
// double (_D) and float (_F) so that per-sample code needs no casts.
#pragma once

#include <cstdint>

namespace audio {

inline constexpr std::int32_t SAMPLE_RATE = 44100;
inline constexpr std::int32_t BLOCK_SIZE = 64;

inline constexpr double SAMPLE_RATE_D = SAMPLE_RATE;
inline constexpr float SAMPLE_RATE_F = SAMPLE_RATE;
// Seconds per frame.
inline constexpr float SAMPLE_PERIOD_F = static_cast<float>(1.0 / SAMPLE_RATE_D);
// Seconds per block, and blocks per second.
inline constexpr double BLOCK_PERIOD_D = BLOCK_SIZE / SAMPLE_RATE_D;
inline constexpr double BLOCK_RATE_D = SAMPLE_RATE_D / BLOCK_SIZE;
inline constexpr float INV_BLOCK_SIZE_F = 1.0f / BLOCK_SIZE;

}  // namespace audio
