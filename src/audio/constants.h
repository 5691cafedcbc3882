// The engine's fixed rates and sizes. Every module works on blocks of BLOCK_SIZE frames at
// SAMPLE_RATE. Real values exist as double (plain or _D) and float (_F) so that per-sample code
// needs no casts.
#pragma once

#include <cstdint>

namespace audio {

inline constexpr std::int32_t SAMPLE_RATE = 44100;
inline constexpr std::int32_t BLOCK_SIZE = 64;

inline constexpr double SAMPLE_RATE_D = 44100.0;
inline constexpr float SAMPLE_RATE_F = 44100.0f;
inline constexpr double FRAMES_PER_MS_D = 44.1;
inline constexpr float FRAMES_PER_MS_F = 44.1f;

inline constexpr double SAMPLE_PERIOD_D = 1.0 / 44100.0;
inline constexpr double SAMPLE_PERIOD = SAMPLE_PERIOD_D;  // seconds per frame
inline constexpr float SAMPLE_PERIOD_F = static_cast<float>(SAMPLE_PERIOD_D);
inline constexpr double SAMPLE_PERIOD_MS_D = 1.0 / 44.1;
inline constexpr float SAMPLE_PERIOD_MS_F = static_cast<float>(SAMPLE_PERIOD_MS_D);

inline constexpr double BLOCK_PERIOD_D = 64.0 / 44100.0;
inline constexpr double BLOCK_PERIOD = BLOCK_PERIOD_D;  // seconds per block
inline constexpr float BLOCK_PERIOD_F = static_cast<float>(BLOCK_PERIOD_D);

inline constexpr double INV_BLOCK_SIZE_D = 1.0 / 64.0;
inline constexpr double INV_BLOCK_SIZE = INV_BLOCK_SIZE_D;
inline constexpr float INV_BLOCK_SIZE_F = 1.0f / 64.0f;

inline constexpr double BLOCK_RATE_D = 44100.0 / 64.0;
inline constexpr double BLOCK_RATE = BLOCK_RATE_D;  // blocks per second
inline constexpr float BLOCK_RATE_F = static_cast<float>(BLOCK_RATE_D);

}  // namespace audio
