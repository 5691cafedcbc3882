// The fade is linear, gains summing to 1, as the live player's own crossfade: the old and the new
// source are most often nearly the same sound.
#include "patch/crossfade.h"

#include <algorithm>

#include "audio/audiodata.h"
#include "audio/inputvalues.h"

namespace patch {

// Mixes two sources of one type into the output, with a gain that climbs from 1/512 to 1 and is
// carried from block to block in done_. Once done_ reaches FADE_FRAMES the old source is no longer
// read, so detaching it then changes nothing in the sound. An input without a source counts as
// silence.
Crossfade::Crossfade(audio::AudioDataType type)
    : audio::AudioModule("Crossfade"),
      from(*this, "FROM", audio::bits(type) | audio::bits(audio::AudioDataType::VOID)),
      to(*this, "TO", audio::bits(type) | audio::bits(audio::AudioDataType::VOID)),
      out(*this, "OUT", type) {
    applyDefaults();
}

void Crossfade::process() {
    audio::AudioData* y = out.data();
    audio::AudioData* a = done_ < FADE_FRAMES ? from.source() : nullptr;
    audio::AudioData* b = to.source();
    // The first frame of the fade gets 1/512 and the 512th exactly 1, where min holds it.
    auto gain = [&](int i) { return std::min(1.0f, static_cast<float>(done_ + i + 1) / FADE_FRAMES); };
    auto mixInto = [&](float* target, const float* old, const float* fresh) {
        for (int i = 0; i < audio::BLOCK_SIZE; ++i) {
            const float g = gain(i);
            target[i] = (old != nullptr ? (1.0f - g) * old[i] : 0.0f) + (fresh != nullptr ? g * fresh[i] : 0.0f);
        }
    };
    if (y->type == audio::AudioDataType::AUDIO) {
        mixInto(audio::samplesOf(y), a != nullptr ? audio::samplesOf(a) : nullptr,
                b != nullptr ? audio::samplesOf(b) : nullptr);
    } else if (y->type == audio::AudioDataType::STEREO) {
        auto& s = audio::stereoOf(y);
        mixInto(s.left.data(), a != nullptr ? audio::stereoOf(a).left.data() : nullptr,
                b != nullptr ? audio::stereoOf(b).left.data() : nullptr);
        mixInto(s.right.data(), a != nullptr ? audio::stereoOf(a).right.data() : nullptr,
                b != nullptr ? audio::stereoOf(b).right.data() : nullptr);
    } else {
        // A float has one value a block, so it takes the gain of the block's last frame.
        const float g = gain(audio::BLOCK_SIZE - 1);
        audio::floatOf(y).value = (a != nullptr ? (1.0f - g) * audio::floatOf(a).value : 0.0f) +
                                  (b != nullptr ? g * audio::floatOf(b).value : 0.0f);
    }
    // Held at FADE_FRAMES, so that the count cannot overflow however long the module runs.
    done_ = std::min(done_ + audio::BLOCK_SIZE, FADE_FRAMES);
}

}  // namespace patch
