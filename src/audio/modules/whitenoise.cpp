// Each word is (previous · 16807) mod 2^32, cut to 23 bits with bit 30 set: read as an IEEE float
// that is 2 + mantissa/2^22, in [2, 4); minus 3 it is uniform in [-1, 1).
#include "audio/modules/whitenoise.h"

#include <bit>

#include "audio/inputvalues.h"

namespace audio::modules {

WhiteNoise::WhiteNoise() : AudioModule("WhiteNoise") { applyDefaults(); }

void WhiteNoise::process() {
    const float* g = audioData(gain)->samples.data();
    float* y = samplesOf(out.data());
    std::uint32_t s = word_;
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        s = ((s * 16807u) & 0x007FFFFFu) | 0x40000000u;
        y[n] = (std::bit_cast<float>(s) - 3.0f) * g[n];
    }
    word_ = s;
}

}  // namespace audio::modules
