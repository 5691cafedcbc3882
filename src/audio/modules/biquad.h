// The common base of the second-order filters (LP12, HP12, BP12, Notch): a direct-form I biquad
// whose coefficients come from CUTOFF and Q once per block and glide toward them sample by
// sample, so that a moving cutoff never clicks. Designs: R. Bristow-Johnson's audio-EQ cookbook.
#pragma once

#include <array>
#include <string>

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Biquad : public AudioModule {
public:
    // y = b0 x + b1 x1 + b2 x2 + f1 y1 + f2 y2: feedback f1, f2 and feed-forward b0, b1, b2,
    // all divided by a0.
    struct Coefficients {
        float f1 = 0.0f, f2 = 0.0f, b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
    };

    // The steady recursion four samples at a time: y[n + j] = B_j + p1[j] y[n - 1] + p2[j] y[n - 2],
    // with B_j = A_j + h1 A_(j-1) + h2 A_(j-2) + h3 A_(j-3) over the chunk's A = b0 x + b1 x1 + b2 x2.
    struct Lookahead {
        float h1 = 0.0f, h2 = 0.0f, h3 = 0.0f;
        float p1[4] = {}, p2[4] = {};
    };
    static Lookahead lookahead(const Coefficients& c);

    // The cutoff range (Hz) and the smallest Q the filters use.
    static constexpr float HIGHEST_HZ = 21609.0f;
    static constexpr float LOWEST_Q = 0.01f;

    void process() override;
    // Biquads whose coefficients have arrived run their recursions eight or four side by side:
    // each waits on its own chunk before, and the chains fill each other's waits. The same
    // samples as one at a time.
    void processTogether(AudioModule* const* modules, int count) override;
    std::string label() const override { return "biquad"; }

    InputPin in{*this, "IN", bits(AudioDataType::AUDIO)};
    // Hz; above 21609 acts as 21609, below 0 (or NaN) as 0.
    InputPin cutoff{*this, "CUTOFF", bits(AudioDataType::FLOAT), "Hz", "0 to 21609 (clamped; NaN reads 0)"};
    // Resonance; 0.707 is the flattest low-pass. Below 0.01 (0, negative, NaN) acts as 0.01, a
    // very broad, still stable response.
    InputPin q{*this, "Q", bits(AudioDataType::FLOAT), "",
               "0.01 and up (below, or NaN, reads 0.01); 0.707 is the flattest low-pass"};
    OutputPin out{*this, "OUT", AudioDataType::AUDIO};

    // The set in use at the end of the last block (a pass-through before the first).
    const Coefficients& coefficients() const { return running_; }

    // The design for this cutoff (Hz) and Q, already limited to their ranges.
    virtual Coefficients computeCoefficients(float cutoffHz, float q) const = 0;

protected:
    explicit Biquad(std::string className) : AudioModule(std::move(className)) {}

    // The cookbook's shared terms: w = 2π cutoff / 44100, cos w, α = sin w / (2Q), 1 / a0.
    struct Terms {
        double cosw, alpha, inva0;
    };
    static Terms terms(float cutoffHz, float q);

private:
    // The block's target from CUTOFF and Q; true when the running set has arrived at it (and
    // is the target now): the block is then a steady one.
    bool steady();
    // A block gliding toward the target.
    void glide();

    Coefficients running_;
    Lookahead ahead_;  // for target_
    bool set_ = false;
    // The target of the last block and the cutoff and Q it was designed for: a design costs a
    // sine and a cosine, and most blocks ask for the same one again.
    Coefficients target_;
    float targetHz_ = -1.0f, targetQ_ = -1.0f;
    float x1_ = 0.0f, x2_ = 0.0f, y1_ = 0.0f, y2_ = 0.0f;
};

}  // namespace audio::modules
