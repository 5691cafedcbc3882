// Per-sample exponential ADSR over ExpSlope. A segment of T ms spans x = T * 44.1 / tau time
// constants; scale = 1 / (1 - e^(-x)) makes progress * scale reach 1 exactly after T ms.
// Messages restart a segment from the previous segment's target, not from the current sample.
// The slope runs in float: its timing drifts by well under a millisecond over long segments.
#include "audio/modules/hqenvelope.h"

#include <algorithm>
#include <cmath>

#include "audio/audiodata.h"
#include "audio/constants.h"

namespace audio::modules {

namespace {

float floatOr(const InputPin& pin, float fallback) {
    const AudioData* d = pin.source();
    return d != nullptr ? static_cast<const FloatData*>(d)->value : fallback;
}

// scale of a segment of `ms` milliseconds on a curve of time constant `tauSamples`. A duration
// that is not positive gives an infinite scale: the first step lands on the target.
float segmentScale(float ms, float tauSamples) {
    if (!(ms > 0.0f)) return INFINITY;
    const double x = static_cast<double>(ms) * 0.001 * SAMPLE_RATE_D / tauSamples;
    return static_cast<float>(1.0 / (1.0 - std::exp(-x)));
}

void restart(ExpSlope& slope, float to) {
    slope.from = slope.to;
    slope.to = to;
    slope.progress = 0.0f;
}

}  // namespace

HQEnvelope::HQEnvelope() : AudioModule("HQEnvelope") {
    slope_.progress = 0.0f;
    slope_.from = 0.0f;
    slope_.to = 0.0f;
    applyDefaults();
}

void HQEnvelope::process() {
    float tauSamples = floatOr(tau, 1000.0f);
    tauSamples = tauSamples == tauSamples ? std::clamp(tauSamples, 0.1f, 1000000.0f) : 1000000.0f;
    float sustain = floatOr(sus, 0.2f);
    if (sustain != sustain) sustain = 0.0f;

    if (const auto* messages = static_cast<const MessageData*>(cmd.source())) {
        messages->forEach([&](const Message& m) {
            if (m.type == Message::START || m.type == Message::BEAT) {
                stage_ = ATTACK;
                restart(slope_, 1.0f);
            } else if (m.type == Message::RELEASE) {
                stage_ = RELEASE;
                restart(slope_, 0.0f);
            }
        });
    }

    slope_.rate = tauSamples >= 1.0f ? 1.0f / tauSamples : 1.0f;
    const float scales[] = {segmentScale(floatOr(att, 50.0f), tauSamples),
                            segmentScale(floatOr(dec, 200.0f), tauSamples), 0.0f,
                            segmentScale(floatOr(rel, 500.0f), tauSamples)};

    float* dst = static_cast<AnalogData&>(*out.data()).samples.data();
    int i = 0;
    while (i < BLOCK_SIZE) {
        if (stage_ == SUSTAIN || stage_ == IDLE) {
            // Flat to the end of the block: only a message can leave these stages.
            std::fill(dst + i, dst + BLOCK_SIZE, stage_ == SUSTAIN ? sustain : 0.0f);
            break;
        }
        slope_.scale = scales[stage_];
        bool ended = false;
        for (; i < BLOCK_SIZE && !ended; ++i) {
            const float before = slope_.progress;
            dst[i] = slope_.next();
            // A segment many time constants long has a scale that rounds to 1 in float, and
            // progress stalls one step below 1 (its increment rounds away): it would never end.
            // Stalled is as far as the curve can get, so it ends there, on the target.
            ended = slope_.progress * slope_.scale >= 1.0f || slope_.progress == before;
            if (ended) dst[i] = slope_.to;
        }
        if (ended) {
            if (stage_ == ATTACK) {
                stage_ = DECAY;
                restart(slope_, sustain);
            } else {
                stage_ = stage_ == DECAY ? SUSTAIN : IDLE;
            }
        }
    }
}

}  // namespace audio::modules
