// A stereo pass-through that measures the music's loudness as `level` in [0, 1] for the visuals:
// the mid signal is low-passed (two cascaded 100 Hz Butterworth sections keep the kick and bass),
// rectified and followed with a 10 ms attack / 200 ms release, then placed within the range of
// envelopes heard so far and shaped with smoothstep.
#pragma once

#include <atomic>

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class TripleFollower final : public AudioModule {
public:
    TripleFollower();

    void process() override;

    // Loudness of the latest block against the quietest and loudest heard so far: 0 (quietest or
    // before the first block) to 1 (loudest). Written by the audio thread once per block, read by
    // the drawing thread every frame; a lone float, so relaxed ordering is enough.
    float level() const { return level_.load(std::memory_order_relaxed); }

    // Stereo samples, any range; copied unchanged to OUT.
    InputPin in{*this, "IN", bits(AudioDataType::STEREO)};
    OutputPin out{*this, "OUT", AudioDataType::STEREO};

private:
    struct Section {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    // y = b0 x + b1 x1 + b2 x2 + f1 y1 + f2 y2, shared by both sections.
    float b0_, b1_, b2_, f1_, f2_;
    Section sections_[2];
    float attack_, release_;
    float envelope_ = 0.0f;
    float lowest_ = 10.0f;
    float highest_ = -10.0f;
    std::atomic<float> level_{0.0f};
};

}  // namespace audio::modules
