// Per-sample exponential ADSR over ExpSlope's state. A segment of T ms spans x = T * 44.1 / tau
// time constants; scale = 1 / (1 - e^(-x)) makes progress * scale reach 1 exactly after T ms.
// The progress of a block's samples is computed in closed form from the segment's, so that a
// block costs a few vector operations instead of 64 steps each waiting for the one before.
// Messages restart a segment from the previous segment's target, not from the current sample.
// The slope runs in float: its timing drifts by well under a millisecond over long segments.
#include "audio/modules/hqenvelope.h"

#include <algorithm>
#include <cmath>

#include "audio/audiodata.h"
#include "audio/constants.h"
#include "audio/vectorclones.h"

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

// A segment's values into y[0..count) until the segment ends, from its progress (updated) with
// the powers of its rate: answers the index of the sample it ends on (written with its target),
// or count when it goes on.
//
// After n + 1 more steps the progress is 1 - (1 - p) (1 - rate)^(n + 1), in closed form rather
// than step by step. The segment ends on the first sample whose progress times scale reaches 1,
// or whose progress no longer moves (a segment many time constants long has a scale that rounds
// to 1 in float, and its progress stops one step below 1): stalled is as far as the curve can
// get, so it ends there, on the target.
QL_VECTOR_CLONES
int segmentBlock(const float* __restrict powers, int count, float scale, float a, float b, float* __restrict y,
                 float& progressNow) {
    if (count <= 0) return count;  // never: a segment runs from a sample of the block
    const float left = 1.0f - progressNow;
    float progress[BLOCK_SIZE];
    for (int n = 0; n < count; ++n) progress[n] = 1.0f - left * powers[n];
    // The first such sample, as the smallest index among those that end it, without a branch
    // (so in vector steps): the progress before sample n > 0 is made again from the powers, the
    // same product as progress[n - 1], rather than read back from the block just stored.
    int end = progress[0] * scale >= 1.0f || progress[0] == progressNow ? 0 : count;
    for (int n = 1; n < count; ++n) {
        const float before = 1.0f - left * powers[n - 1];
        const int at = progress[n] * scale >= 1.0f || progress[n] == before ? n : count;
        end = at < end ? at : end;
    }
    if (a >= b) {
        for (int n = 0; n < end; ++n) y[n] = b + (a - b) * (1.0f - progress[n] * scale);
    } else {
        for (int n = 0; n < end; ++n) y[n] = a + (b - a) * (progress[n] * scale);
    }
    if (end < count) {
        y[end] = b;
        progressNow = progress[end];
    } else {
        progressNow = progress[count - 1];
    }
    return end;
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
    if (slope_.rate != powersRate_) {
        // In double, then rounded once each: the same powers however far along the block.
        const double keep = 1.0 - static_cast<double>(slope_.rate);
        double power = 1.0;
        for (float& p : powers_) p = static_cast<float>(power *= keep);
        powersRate_ = slope_.rate;
    }
    const std::array<float, 4> inputs = {floatOr(att, 50.0f), floatOr(dec, 200.0f), floatOr(rel, 500.0f), tauSamples};
    if (inputs != scaleInputs_) {  // a NaN never matches: computed again, as it reads
        scales_ = {segmentScale(inputs[0], tauSamples), segmentScale(inputs[1], tauSamples),
                   segmentScale(inputs[2], tauSamples)};
        scaleInputs_ = inputs;
    }

    float* dst = static_cast<AnalogData&>(*out.data()).samples.data();
    int i = 0;
    while (i < BLOCK_SIZE) {
        if (stage_ == SUSTAIN || stage_ == IDLE) {
            // Flat to the end of the block: only a message can leave these stages.
            const float level = stage_ == SUSTAIN ? sustain : 0.0f;
            if (i == 0) {
                for (int n = 0; n < BLOCK_SIZE; ++n) dst[n] = level;  // the usual case, in whole vectors
            } else {
                std::fill(dst + i, dst + BLOCK_SIZE, level);
            }
            break;
        }
        bool ended = false;
        i = runSegment(dst, i, scales_[stage_ == RELEASE ? 2 : stage_], ended);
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

int HQEnvelope::runSegment(float* dst, int from, float scale, bool& ended) {
    const int count = BLOCK_SIZE - from;
    const int end = segmentBlock(powers_.data(), count, scale, slope_.from, slope_.to, dst + from, slope_.progress);
    ended = end < count;
    return ended ? from + end + 1 : BLOCK_SIZE;
}

}  // namespace audio::modules
