// Round-robin voice allocation with unison spread.
#include "audio/modules/voicedispatcher.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audiodata.h"
#include "audio/inputvalues.h"
#include "audio/modules/voice.h"
#include "util/math.h"

namespace audio::modules {

// Hands notes to voices in a ring and sends each voice its start and stop messages through its own
// output pin. The constructor creates the pins and marks every voice free; process() empties the
// pins, then handles the block's commands in order. next_ and notes_ persist between blocks, so a
// later note off still finds its voices.
VoiceDispatcher::VoiceDispatcher(int numVoices, std::vector<Voice*> voices)
    : AudioModule("VoiceDispatcher"), voices_(std::move(voices)) {
    numVoices = std::max(numVoices, 0);
    for (int i = 0; i < numVoices; ++i) {
        voiceOutputs_.push_back(
            std::make_unique<OutputPin>(*this, "VOICE" + std::to_string(i), AudioDataType::MESSAGE));
    }
    notes_.assign(static_cast<std::size_t>(numVoices), -1);
    applyDefaults();
}

void VoiceDispatcher::process() {
    const int n = voiceCount();
    // A dispatcher of n voices sounds at most n - 1 per note, so that a new note always leaves
    // the oldest voice of the previous one ringing; with one voice that still means one.
    int voicesPerNote = 1;
    // The inner clamp to ±1e6 keeps the rounding within int range; infinity, like NaN, leaves one
    // voice per note.
    const float u = floatOr(unison, 1.0f);
    if (std::isfinite(u))
        voicesPerNote = std::clamp(util::roundToInt(std::clamp(u, -1e6f, 1e6f)), 1, std::max(1, n - 1));
    const double spread = floatOr(detune, 0.0f);

    // Without this, the previous block's starts and stops would reach the voices again.
    for (auto& out : voiceOutputs_) static_cast<MessageData&>(*out->data()).clear();
    if (n == 0) return;

    static_cast<const MessageData&>(*cmd.source()).forEach([&](const Message& m) {
        if (m.type == Message::NOTE_ON) {
            const std::int32_t note = m.aInt();
            if (note < 0 || note > 127) return;
            // Equal temperament: note 69 is 440 Hz, note 81 is 880 Hz.
            const double pitch = 440.0 * std::exp2((note - 69) / 12.0);
            const float amplitude = static_cast<float>(std::clamp(m.bInt(), 0, 127)) / 127.0f;
            for (int c = 0; c < voicesPerNote; ++c) {
                const auto hz = static_cast<float>(pitch * std::exp2(spread * c));
                // Skipped before next_ moves, so an unusable pitch takes no voice.
                if (!std::isfinite(hz)) continue;
                static_cast<MessageData&>(*voiceOutputs_[static_cast<std::size_t>(next_)]->data())
                    .push(Message::withFloats(Message::VOICE_START, hz, amplitude));
                // Overwrites the former note, whose note off will then no longer stop this voice.
                notes_[static_cast<std::size_t>(next_)] = note;
                next_ = (next_ + 1) % n;
            }
        } else if (m.type == Message::NOTE_OFF) {
            for (int v = 0; v < n; ++v) {
                if (notes_[static_cast<std::size_t>(v)] != m.aInt()) continue;
                static_cast<MessageData&>(*voiceOutputs_[static_cast<std::size_t>(v)]->data())
                    .push(Message::withFloats(Message::VOICE_STOP, 0.0f, 0.0f));
                // Marked free so that a repeated note off sends no second stop; next_ stays put,
                // as releases do not affect the ring order.
                notes_[static_cast<std::size_t>(v)] = -1;
            }
        }
    });
}

}  // namespace audio::modules
