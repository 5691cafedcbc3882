// Reads the processor's time-stamp counter, used to measure what a module's process step costs.
// Where the processor has none, nanoseconds of the steady clock stand in for cycles.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

namespace audio {

inline std::uint64_t readCycleCounter() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch() /
                                      std::chrono::nanoseconds(1));
#endif
}

}  // namespace audio
