// The hand-over between the thread that unrolls a score and the audio thread that performs it.
#include "patch/livescore.h"

#include "audio/constants.h"
#include "audio/modules/dac.h"

namespace patch {

// Members are built in the order the header declares them, so patch_ already owns the patch when
// the timeline takes its score. The body also goes through patch_, since the parameter has been
// moved from.
LiveScore::LiveScore(std::unique_ptr<Patch> patch, std::int64_t endBlock, const std::string& keys,
                     const std::string& midi, bool osc)
    : patch_(std::move(patch)), timeline_(std::make_unique<Timeline>(patch_->score(), endBlock)) {
    if (!keys.empty()) keys_ = &patch_->messageInput(keys);
    if (!midi.empty()) midi_ = std::make_unique<MidiMapper>(patch_->midiMap(), patch_->messageInput(midi, "MIDI"));
    if (osc) osc_ = std::make_unique<OscTargets>(patch_->graph());
}

LiveScore::~LiveScore() = default;

void LiveScore::skipTo(std::int64_t block) {
    try {
        for (; start_ < block; ++start_) {
            ScheduledAction due{};
            // One block can hold several actions, so the timeline is asked until it has no more
            // for start_. Tracks then advance once, in the order beginBlock() keeps, which leaves
            // a ramp where playing would have.
            while (timeline_->next(start_, due)) {
                if (due.action->kind != Action::Kind::MESSAGE) patch_->perform(due);
            }
            patch_->advanceTracks();
        }
    } catch (const ScoreError& e) {
        throw PatchError(patch_->file(), e.line, e.message);
    }
    patch_->skipMusicTo(start_ * audio::BLOCK_SIZE);
}

void LiveScore::feed(std::int64_t block) {
    std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    try {
        // The counters run on without wrapping at RING_SIZE, so head - tail is the number waiting:
        // head 8195 and tail 5 leave 2 slots free.
        while (head - tail < RING_SIZE) {
            if (!holding_) {
                if (!timeline_->next(block, held_)) break;
                holding_ = true;
            }
            ring_[head % RING_SIZE] = held_;
            holding_ = false;
            ++head;
        }
    } catch (const ScoreError& e) {
        // Actions already written are published before the throw, so the audio thread still gets
        // those ahead of the fault.
        head_.store(head, std::memory_order_release);
        throw PatchError(patch_->file(), e.line, e.message);
    }
    head_.store(head, std::memory_order_release);
}

void LiveScore::beginBlock(std::int64_t block) {
    patch_->clearQueues();
    const std::size_t head = head_.load(std::memory_order_acquire);
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    for (; tail != head && ring_[tail % RING_SIZE].block <= block; ++tail) patch_->perform(ring_[tail % RING_SIZE]);
    // Stored after the loop, because feed() may overwrite a slot once tail_ has passed it.
    tail_.store(tail, std::memory_order_release);
    patch_->advanceTracks();
}

void LiveScore::pass() { patch_->sink().tick(); }

const float* LiveScore::left() { return patch_->sink().leftBlock(); }

const float* LiveScore::right() { return patch_->sink().rightBlock(); }

}  // namespace patch
