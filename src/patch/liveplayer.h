// The module that plays patches live: connected to the device's DAC, it performs the running
// score block by block and pulls that patch's graph, replaces it by another at a block boundary
// with a short crossfade, fades out at the end, and merges the notes played from the keyboard.
// The new graph may share the modules it kept from the running one (Graph::adopt): both run
// during the crossfade, and a shared module runs once a block, reading the new graph's sources.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "audio/audiodata.h"
#include "audio/audiomodule.h"
#include "audio/message.h"
#include "audio/outputpin.h"
#include "audio/spinlock.h"
#include "patch/crossfade.h"
#include "patch/livescore.h"
#include "patch/midiinbox.h"

namespace patch {

class LivePlayer final : public audio::AudioModule {
public:
    // Length of the crossfade from one graph to the next, and of the fade at the end (11.6 ms).
    static constexpr int FADE_FRAMES = Crossfade::FADE_FRAMES;
    static constexpr int FADE_BLOCKS = FADE_FRAMES / audio::BLOCK_SIZE;
    // Velocity of the notes played from the keyboard.
    static constexpr int KEY_VELOCITY = 100;

    // Plays `first` from block 0; the score must outlive the player, like every score offered.
    explicit LivePlayer(LiveScore& first);

    void process() override;

    // Any thread: the block the next pass renders, counted from the start.
    std::int64_t block() const { return block_.load(std::memory_order_relaxed); }

    // Control thread: `next` takes over from the next block the audio thread renders, `prepare`
    // having been called with that block and the running score while the audio thread waits
    // between blocks (it may skip `next` to the block and adopt the running graph's modules, but
    // must be quick). The running graph fades out as `next` fades in, both running, over
    // FADE_FRAMES. False, without calling `prepare`, while an earlier replacement is still
    // fading or not yet collected, or before `next`'s start block: try again later.
    bool replace(LiveScore& next, const std::function<void(std::int64_t block, LiveScore& running)>& prepare);
    // Control thread: a score that no longer plays and may be destroyed, or null.
    LiveScore* takeRetired();
    // Replacements done, and the block at which the last one started.
    int swaps() const { return swaps_.load(std::memory_order_acquire); }
    std::int64_t lastSwapBlock() const { return swapBlock_.load(std::memory_order_relaxed); }

    // Any thread: a note on or off from the keyboard, delivered with the next block. Notes held
    // when a graph is replaced are struck again in the new one.
    void postKey(const audio::Message& message);

    // Before playing: MIDI waits here for its block (the device's receiver, another thread's
    // posts) and plays the current score through its mapping, after the keys.
    void setMidiInbox(MidiInbox* inbox) { inbox_ = inbox; }
    // Before playing: OSC plays the current score after MIDI.
    void setOscInput(OscInput* osc) { osc_ = osc; }

    // Control thread: from block `end` on (or the next block rendered, if that has gone by) the
    // sound fades out over FADE_FRAMES, then silence (the graphs no longer run).
    void endAt(std::int64_t end) { end_.store(end, std::memory_order_relaxed); }

    audio::OutputPin out{*this, "OUT", audio::AudioDataType::STEREO};

private:
    void deliverKeys(LiveScore& score, bool strikeHeld);

    LiveScore* current_;
    MidiInbox* inbox_ = nullptr;
    OscInput* osc_ = nullptr;
    LiveScore* outgoing_ = nullptr;  // fading out (audio thread)
    int fadeDone_ = 0;               // frames of the crossfade played
    bool strikeHeld_ = false;        // the new score's keys input needs the held notes again
    std::atomic<LiveScore*> retired_{nullptr};
    std::atomic<std::int64_t> block_{0};
    std::atomic<std::int64_t> end_{INT64_MAX / 2};
    std::int64_t fadeFrom_ = -1;  // the block the fade began (audio thread), -1 before
    std::atomic<int> swaps_{0};
    std::atomic<std::int64_t> swapBlock_{-1};
    audio::SpinLock keysLock_;
    audio::MessageData keysPending_;  // guarded by keysLock_
    std::array<bool, 128> held_{};    // notes held on the keyboard (audio thread)
    std::array<float, audio::BLOCK_SIZE> scratchLeft_{};
    std::array<float, audio::BLOCK_SIZE> scratchRight_{};
};

}  // namespace patch
