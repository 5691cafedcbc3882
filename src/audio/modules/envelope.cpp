// Control-rate ADSR: each block moves the value by one step of 1000 / (T * 44100), so a segment
// of T milliseconds from 0 to 1 takes T * 44.1 blocks.
#include "audio/modules/envelope.h"

#include <limits>

#include "audio/audiodata.h"
#include "audio/constants.h"

namespace audio::modules {

namespace {

float floatOr(const InputPin& pin, float fallback) {
    const AudioData* d = pin.source();
    return d != nullptr ? static_cast<const FloatData*>(d)->value : fallback;
}

// The per-block step of a segment of `ms` milliseconds; a time that is not positive is instant.
float step(float ms) {
    if (!(ms > 0.0f)) return std::numeric_limits<float>::infinity();
    return 1000.0f / (ms * SAMPLE_RATE_F);
}

}  // namespace

Envelope::Envelope() : AudioModule("Envelope") { applyDefaults(); }

void Envelope::process() {
    if (const auto* messages = static_cast<const MessageData*>(cmd.source())) {
        messages->forEach([this](const Message& m) {
            if (m.type == Message::START || m.type == Message::BEAT) stage_ = ATTACK;
            if (m.type == Message::RELEASE) stage_ = RELEASE;
        });
    }

    float sustain = floatOr(sus, 0.2f);
    if (sustain != sustain) sustain = 0.0f;
    switch (stage_) {
    case ATTACK:
        value_ += step(floatOr(att, 5.0f));
        if (value_ >= 1.0f) {
            value_ = 1.0f;
            stage_ = DECAY;
        }
        break;
    case DECAY:
        value_ -= step(floatOr(dec, 20.0f));
        if (value_ <= sustain) {
            value_ = sustain;
            stage_ = SUSTAIN;
        }
        break;
    case SUSTAIN: value_ = sustain; break;
    case RELEASE:
        value_ -= step(floatOr(rel, 50.0f));
        if (value_ <= 0.0f) {
            value_ = 0.0f;
            stage_ = IDLE;
        }
        break;
    case IDLE: value_ = 0.0f; break;
    }
    static_cast<FloatData&>(*out.data()).value = value_;
}

}  // namespace audio::modules
