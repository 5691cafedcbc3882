// A patch played live: the control thread unrolls its score a little ahead of the audio thread
// and hands the due actions over through a ring, so that the audio thread only performs what is
// due, block by block, and pulls the graph. Nothing on the audio thread's side allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/audiodata.h"
#include "patch/midimapper.h"
#include "patch/oscinput.h"
#include "patch/patch.h"
#include "patch/score.h"

namespace patch {

class LiveScore {
public:
    // Actions handed over but not yet performed, at most.
    static constexpr std::size_t RING_SIZE = 8192;

    // Plays `patch` from block 0 until `endBlock`. With `keys` (INSTANCE or INSTANCE.PIN), notes
    // played from the keyboard reach that message input, and with `midi` MIDI plays that input
    // through the patch's midi lines; raises PatchError if there is no such input.
    LiveScore(std::unique_ptr<Patch> patch, std::int64_t endBlock, const std::string& keys,
              const std::string& midi = "", bool osc = false);
    ~LiveScore();
    LiveScore(const LiveScore&) = delete;
    LiveScore& operator=(const LiveScore&) = delete;

    // Control thread, before the score plays: moves it to `block` as if it had played there. The
    // value lines before it leave their inputs where they would stand (ramps part way), the
    // messages before it are dropped, the music sources skip ahead. Never backwards.
    void skipTo(std::int64_t block);
    std::int64_t startBlock() const { return start_; }

    // Control thread, while it plays: hands over the actions due before `block`, as far as the
    // ring has room. Raises PatchError for a score that asks more than a render may take.
    void feed(std::int64_t block);

    // Audio thread: the score's actions for `block` (the next block, counted from the patch's
    // start), then keysMessages() may be filled, then pass() runs the graph once.
    void beginBlock(std::int64_t block);
    audio::MessageData* keysInput() { return keys_; }
    // How MIDI plays the patch (audio thread), or null without `midi`.
    MidiMapper* midi() { return midi_.get(); }
    // What OSC may reach in the patch, or null without `osc`.
    const OscTargets* osc() const { return osc_.get(); }
    void pass();
    const float* left();
    const float* right();

    const Patch& patch() const { return *patch_; }
    Patch& patch() { return *patch_; }
    // Whether the instance the keys play was kept from the score before (it holds their notes).
    bool keysKept() const { return keysKept_; }
    void setKeysKept(bool kept) { keysKept_ = kept; }

private:
    std::unique_ptr<Patch> patch_;
    std::unique_ptr<Timeline> timeline_;
    audio::MessageData* keys_ = nullptr;
    bool keysKept_ = false;
    std::unique_ptr<MidiMapper> midi_;
    std::unique_ptr<OscTargets> osc_;
    std::int64_t start_ = 0;
    // The single-producer, single-consumer ring: the control thread writes at head_, the audio
    // thread reads at tail_.
    std::array<ScheduledAction, RING_SIZE> ring_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
    // An action taken from the timeline that did not fit into the ring yet (control thread).
    ScheduledAction held_{};
    bool holding_ = false;
};

}  // namespace patch
