// Where MIDI waits for its block: the messages a device hands over on the audio thread (JACK's
// port, a MIDI file's render), and those another thread posts (the ALSA sequencer's) through a
// lock-free queue. At each block's start, deliver() performs them in the order they came, until
// one finds its input full: it and those after it wait for the next block.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "audio/midimessage.h"
#include "audio/spscqueue.h"
#include "patch/midimapper.h"

namespace patch {

class MidiInbox final : public audio::MidiReceiver {
public:
    // Messages waiting at most: ten seconds of a full MIDI cable, far more than fifteen a block
    // ever leaves behind.
    static constexpr std::size_t CAPACITY = 4096;

    // Audio thread: a message for the next block delivered.
    void receive(const audio::MidiMessage& message) override { keep(message); }
    // One other thread: a message for the next block the audio thread starts; false when the
    // queue is full (the message is counted as dropped).
    bool post(const audio::MidiMessage& message) {
        if (posted_.push(message)) return true;
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }

    // A message as it was performed: on the block `block` of the run.
    struct Played {
        std::int64_t block = 0;
        audio::MidiMessage message;
    };

    // Audio thread, after the block's own actions of block `block`. A message is recorded with
    // the block it came for, even when it waited: played again from there, the waits come out
    // the same.
    void deliver(MidiMapper& mapper, std::int64_t block = 0) {
        audio::MidiMessage message;
        while (posted_.pop(message)) keep(message);
        for (; stamped_ != head_; ++stamped_) ring_[stamped_ % CAPACITY].block = block;
        const bool recording = recording_.load(std::memory_order_relaxed);
        while (head_ != tail_ && mapper.apply(ring_[tail_ % CAPACITY].message)) {
            if (recording && !played_.push(ring_[tail_ % CAPACITY])) {
                unrecorded_.fetch_add(1, std::memory_order_relaxed);
            }
            ++tail_;
        }
    }

    // Control thread, before playing: from now on every message performed is kept for
    // takePlayed(), which must then be called often (the queue holds a few seconds of a busy
    // performance); those it could not keep are counted.
    void record() { recording_.store(true, std::memory_order_relaxed); }
    bool takePlayed(Played& played) { return played_.pop(played); }
    std::int64_t unrecorded() const { return unrecorded_.load(std::memory_order_relaxed); }

    // Messages still waiting (audio thread), and those lost because the inbox was full (any).
    std::size_t waiting() const { return head_ - tail_; }
    std::int64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    void keep(const audio::MidiMessage& message) {
        if (head_ - tail_ == CAPACITY) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        ring_[head_++ % CAPACITY] = {0, message};
    }

    std::array<Played, CAPACITY> ring_{};  // audio thread
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    std::size_t stamped_ = 0;  // messages before this have their block
    audio::SpscQueue<audio::MidiMessage, 1024> posted_;
    std::atomic<std::int64_t> dropped_{0};
    std::atomic<bool> recording_{false};
    audio::SpscQueue<Played, 16384> played_;  // audio thread -> control thread
    std::atomic<std::int64_t> unrecorded_{0};
};

}  // namespace patch
