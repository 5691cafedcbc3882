// The worked example of a voice: a naive (aliasing) sawtooth at the pitch and amplitude of the
// last voice start, silent after a voice stop. Its phase starts at a random point so that the
// voices of a unison chord do not start in step.
#pragma once

#include <atomic>

#include "audio/inputpin.h"
#include "audio/modules/voice.h"
#include "audio/outputpin.h"

namespace audio::modules {

class TestVoice final : public Voice {
public:
    TestVoice(Synth& synth, int index);

    void process() override;
    // The saw's block and its sum into mix in one pass.
    void processAdding(float* mix) override;

    bool playing() const { return playing_; }
    // Phase in [-1, 1); the saw's value before gain.
    double phase() const { return phase_; }
    void setPhase(double phase) { phase_ = phase; }
    // Messages of types other than voice start and stop received so far. Written by the audio
    // thread, read by anyone (a lone counter, relaxed).
    int unknownMessages() const { return unknown_.load(std::memory_order_relaxed); }

    // Voice start (2: a = Hz, b = amplitude) and voice stop (3).
    InputPin cmd{*this, "CMD", bits(AudioDataType::MESSAGE)};
    // phase · 0.1 · amplitude while playing, else 0.
    OutputPin out{*this, "OUT", AudioDataType::AUDIO};

private:
    // process(), and adds the block to mix unless it is null.
    void render(float* mix);
    // The step per sample and per block for pitch_, worked out when a voice start sets it.
    void setStep();

    bool playing_ = false;
    float pitch_ = 0.0f;
    float amplitude_ = 0.0f;
    double phase_;
    float stepF_ = 2.0f;         // the phase step per sample, plus 2
    double blockAdvance_ = 0.0;  // 64 steps of the phase, each plus 2
    std::atomic<int> unknown_{0};
};

}  // namespace audio::modules
