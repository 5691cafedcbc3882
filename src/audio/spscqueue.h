// A bounded single-producer, single-consumer queue without locks: how MIDI, OSC and other
// threads' events reach the audio thread, which must never wait on another thread. Each side
// owns one index and only reads the other's; the ring holds CAPACITY - 1 items (one slot tells
// full from empty), so neither side ever allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace audio {

template <class T, std::size_t CAPACITY>
class SpscQueue {
    static_assert(CAPACITY >= 2 && (CAPACITY & (CAPACITY - 1)) == 0, "a power of two");

public:
    // Producer: false, and nothing stored, when the queue is full.
    bool push(const T& item) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t next = (head + 1) & (CAPACITY - 1);
        if (next == tail_.load(std::memory_order_acquire)) return false;
        ring_[head] = item;
        head_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest item, or false when there is none.
    bool pop(T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        item = ring_[tail];
        tail_.store((tail + 1) & (CAPACITY - 1), std::memory_order_release);
        return true;
    }

    // Consumer: the oldest item without taking it, or null.
    const T* peek() const {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        return tail == head_.load(std::memory_order_acquire) ? nullptr : &ring_[tail];
    }

    // Consumer: drops the item peek() showed.
    void drop() {
        tail_.store((tail_.load(std::memory_order_relaxed) + 1) & (CAPACITY - 1), std::memory_order_release);
    }

    // Either side: true when nothing is stored (a snapshot).
    bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }

private:
    std::array<T, CAPACITY> ring_{};
    // Apart, so that the two sides' writes do not share a cache line.
    alignas(64) std::atomic<std::size_t> head_{0};  // written by the producer
    alignas(64) std::atomic<std::size_t> tail_{0};  // written by the consumer
};

}  // namespace audio
