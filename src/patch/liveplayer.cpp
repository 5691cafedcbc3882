// Live playing on the audio thread. The crossfade is linear (the gains always sum to 1): an
// edited patch is usually much the same sound, for which that is exact, and for unrelated sounds
// the dip in the middle lasts a few milliseconds.
#include "patch/liveplayer.h"

#include <algorithm>
#include <mutex>

#include "audio/inputvalues.h"

namespace patch {

LivePlayer::LivePlayer(LiveScore& first) : audio::AudioModule("LivePlayer"), current_(&first) { applyDefaults(); }

bool LivePlayer::replace(LiveScore& next, const std::function<void(std::int64_t block, LiveScore& running)>& prepare) {
    // The module's own lock: the audio thread holds it around each block step.
    std::lock_guard guard(lock);
    const std::int64_t t = block_.load(std::memory_order_relaxed);
    if (outgoing_ != nullptr || retired_.load(std::memory_order_acquire) != nullptr || next.startBlock() > t)
        return false;
    prepare(t, *current_);
    outgoing_ = current_;
    current_ = &next;
    fadeDone_ = 0;
    strikeHeld_ = !next.keysKept();
    swapBlock_.store(t, std::memory_order_relaxed);
    swaps_.fetch_add(1, std::memory_order_release);
    return true;
}

LiveScore* LivePlayer::takeRetired() { return retired_.exchange(nullptr, std::memory_order_acquire); }

void LivePlayer::postKey(const audio::Message& message) {
    keysLock_.lock();
    keysPending_.push(message);
    keysLock_.unlock();
}

void LivePlayer::deliverKeys(LiveScore& score, bool strikeHeld) {
    audio::MessageData* input = score.keysInput();
    if (strikeHeld && input != nullptr) {
        for (int note = 0; note < 128; ++note) {
            if (held_[note]) input->push(audio::Message::withInts(audio::Message::NOTE_ON, note, KEY_VELOCITY));
        }
    }
    keysLock_.lock();
    keysPending_.forEach([&](const audio::Message& m) {
        const int note = m.aInt();
        if (note >= 0 && note < 128) held_[note] = m.type == audio::Message::NOTE_ON;
        if (input != nullptr) input->push(m);
    });
    keysPending_.clear();
    keysLock_.unlock();
}

void LivePlayer::process() {
    const std::int64_t t = block_.load(std::memory_order_relaxed);
    // The fade starts at the first block rendered at or after the end asked for: a stop asked for
    // a block the device has already rendered past must not begin part way down the fade.
    if (fadeFrom_ < 0 && t >= end_.load(std::memory_order_relaxed)) fadeFrom_ = t;
    const std::int64_t end = fadeFrom_ >= 0 ? fadeFrom_ : INT64_MAX / 2;
    audio::StereoAnalogData& y = audio::stereoOf(out.data());
    if (t >= end + FADE_BLOCKS) {
        y.clear();
        block_.store(t + 1, std::memory_order_relaxed);
        return;
    }
    current_->beginBlock(t);
    deliverKeys(*current_, strikeHeld_);
    strikeHeld_ = false;
    if (inbox_ != nullptr && current_->midi() != nullptr) inbox_->deliver(*current_->midi(), t);
    if (osc_ != nullptr && current_->osc() != nullptr) osc_->deliver(*current_->osc());
    current_->pass();
    std::copy_n(current_->left(), audio::BLOCK_SIZE, y.left.begin());
    std::copy_n(current_->right(), audio::BLOCK_SIZE, y.right.begin());

    if (outgoing_ != nullptr) {
        outgoing_->beginBlock(t);
        outgoing_->pass();
        const float* oldLeft = outgoing_->left();
        const float* oldRight = outgoing_->right();
        for (int i = 0; i < audio::BLOCK_SIZE; ++i) {
            const float in = static_cast<float>(fadeDone_ + i + 1) / FADE_FRAMES;
            y.left[i] = in * y.left[i] + (1.0f - in) * oldLeft[i];
            y.right[i] = in * y.right[i] + (1.0f - in) * oldRight[i];
        }
        fadeDone_ += audio::BLOCK_SIZE;
        if (fadeDone_ >= FADE_FRAMES) {
            retired_.store(outgoing_, std::memory_order_release);
            outgoing_ = nullptr;
        }
    }

    if (t >= end) {
        const auto faded = static_cast<int>(t - end) * audio::BLOCK_SIZE;
        for (int i = 0; i < audio::BLOCK_SIZE; ++i) {
            const float gain = std::max(0.0f, 1.0f - static_cast<float>(faded + i + 1) / FADE_FRAMES);
            y.left[i] *= gain;
            y.right[i] *= gain;
        }
    }
    block_.store(t + 1, std::memory_order_relaxed);
}

}  // namespace patch
