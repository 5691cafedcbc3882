// Loudness follower; the low-pass is the bilinear-transform Butterworth design.
#include "audio/modules/triplefollower.h"

#include <algorithm>
#include <cmath>

#include "audio/audiodata.h"
#include "audio/butterworth.h"
#include "audio/constants.h"

namespace audio::modules {

// Passes stereo through while tracking the envelope of its low frequencies. The constructor works
// out the filter coefficients and smoothing factors; process() carries filter memory and envelope
// from block to block and publishes one level per block.
TripleFollower::TripleFollower() : AudioModule("TripleFollower") {
    const ButterworthLowPass lowPass = butterworthLowPass(100.0);
    b0_ = lowPass.b0;
    b1_ = lowPass.b1;
    b2_ = lowPass.b2;
    f1_ = lowPass.f1;
    f2_ = lowPass.f2;
    // After 0.01 s, 441 samples at 44100 Hz, 1/e of a step remains; the factor is about 0.9977 per
    // sample.
    attack_ = static_cast<float>(std::exp(-1.0 / (0.01 * SAMPLE_RATE_D)));
    release_ = static_cast<float>(std::exp(-1.0 / (0.2 * SAMPLE_RATE_D)));
    applyDefaults();
}

void TripleFollower::process() {
    const auto& src = static_cast<const StereoAnalogData&>(*in.source());
    auto& dst = static_cast<StereoAnalogData&>(*out.data());
    float envelope = envelope_;
    for (int i = 0; i < BLOCK_SIZE; ++i) {
        const float l = src.left[i];
        const float r = src.right[i];
        float x = l + r;
        // The sections run in series: x leaves the first as its output and enters the second.
        for (Section& s : sections_) {
            const float y = b0_ * x + b1_ * s.x1 + b2_ * s.x2 + f1_ * s.y1 + f2_ * s.y2;
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            x = y;
        }
        const float e = std::fabs(x);
        const float c = e > envelope ? attack_ : release_;
        envelope = c * envelope + (1.0f - c) * e;
        dst.left[i] = l;
        dst.right[i] = r;
    }
    envelope_ = envelope;

    lowest_ = std::min(lowest_, envelope);
    highest_ = std::max(highest_, envelope);
    float r = 0.0f;
    // The first block sets both bounds to its own envelope, say 0.2, so the range is empty; r then
    // stays 0 instead of dividing by zero.
    if (highest_ > lowest_) r = std::clamp((envelope - lowest_) / (highest_ - lowest_), 0.0f, 1.0f);
    level_.store(r * r * (3.0f - 2.0f * r), std::memory_order_relaxed);
}

}  // namespace audio::modules
