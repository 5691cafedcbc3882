// A sample-accurate ADSR envelope with exponential segments: each segment follows
// 1 - e^(-n / tau), stretched so that it lands exactly on its target after its duration. For
// amplitudes, where a control-rate staircase would be heard as zipper noise.
#pragma once

#include <array>

#include "audio/audiomodule.h"
#include "audio/constants.h"
#include "audio/expslope.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class HQEnvelope final : public AudioModule {
public:
    enum Stage { ATTACK, DECAY, SUSTAIN, RELEASE, IDLE };

    HQEnvelope();

    void process() override;
    std::string label() const override { return "HQEnv"; }

    Stage stage() const { return stage_; }

    // Segment durations in milliseconds; 0 or less (or NaN) reaches the target on the next
    // sample. Unconnected: attack 50, decay 200, release 500.
    InputPin att{*this, "ATT", AudioDataType::FLOAT | AudioDataType::VOID, "ms",
                 "0 and up (0 or less: the next sample); 50 unconnected"};
    InputPin dec{*this, "DEC", AudioDataType::FLOAT | AudioDataType::VOID, "ms",
                 "0 and up (0 or less: the next sample); 200 unconnected"};
    // Sustain level, usually 0..1; unconnected 0.2. A NaN reads as 0.
    InputPin sus{*this, "SUS", AudioDataType::FLOAT | AudioDataType::VOID, "",
                 "usually 0 to 1; 0.2 unconnected; NaN reads 0"};
    InputPin rel{*this, "REL", AudioDataType::FLOAT | AudioDataType::VOID, "ms",
                 "0 and up (0 or less: the next sample); 500 unconnected"};
    // The curve's time constant in samples, clamped to [0.1, 1e6] (NaN reads as 1e6); small is
    // sharply bent, large is nearly straight. Unconnected 1000.
    InputPin tau{*this, "TAU", AudioDataType::FLOAT | AudioDataType::VOID, "samples",
                 "0.1 to 1000000 (clamped; NaN reads 1000000); 1000 unconnected: a segment of T ms spans T x 44.1 / "
                 "TAU time constants"};
    // Start (4) and beat (7) restart the attack, release (5) starts the release; others are ignored.
    InputPin cmd{*this, "CMD", AudioDataType::MESSAGE | AudioDataType::VOID, "",
                 "start and beat restart the attack, release releases"};
    // The envelope, one value per sample, 0 while idle.
    OutputPin out{*this, "OUT", AudioDataType::AUDIO, "", "0 to 1 (to SUS where SUS is above 1), one value a sample"};

private:
    // Writes the current segment's values into dst[from..) until the block or the segment ends;
    // answers the index after the last sample written, and whether the segment ended there.
    int runSegment(float* dst, int from, float scale, bool& ended);

    Stage stage_ = IDLE;
    ExpSlope slope_;
    // (1 - rate)^(n + 1) for n = 0..63: the distance to the curve's end left after n + 1 steps,
    // for the rate it was made for.
    std::array<float, BLOCK_SIZE> powers_{};
    float powersRate_ = -1.0f;
    // The segments' scales (attack, decay, release) and the inputs they were computed from.
    std::array<float, 3> scales_{};
    std::array<float, 4> scaleInputs_{-1.0f, -1.0f, -1.0f, -1.0f};  // ATT, DEC, REL, TAU
};

}  // namespace audio::modules
