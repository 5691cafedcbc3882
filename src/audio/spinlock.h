// The busy-wait lock that guards one module's pins and parameters against its own process step.
// The audio thread must never sleep on a mutex, so the other side spins for the short, bounded
// time a process step or a pointer change takes, hinting the processor that it is waiting.
#pragma once

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace audio {

// Tells the processor that this is a spin-wait loop (saves power, frees the sibling hyperthread).
inline void cpuPause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield");
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

class SpinLock {
public:
    void lock() noexcept {
        // Test-and-test-and-set: spin on a plain load so the waiting core does not keep stealing
        // the cache line from the holder.
        while (flag_.test_and_set(std::memory_order_acquire)) {
            while (flag_.test(std::memory_order_relaxed)) cpuPause();
        }
    }
    bool try_lock() noexcept { return !flag_.test_and_set(std::memory_order_acquire); }
    void unlock() noexcept { flag_.clear(std::memory_order_release); }
    bool isLocked() const noexcept { return flag_.test(std::memory_order_relaxed); }

private:
    std::atomic_flag flag_;  // clear = free (C++20 value-initialises it clear)
};

}  // namespace audio
