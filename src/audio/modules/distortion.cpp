// Oversampled waveshaping. The four points between two input samples run from a quarter of the
// way after h-2 to h-1 itself, so the output lags the input by one sample plus the mean's half
// sample. The curve's tanh is the C library's to the bit, computed a block at a time
// (audio/exacttanh.h): the points of each quarter are gathered into a block of their own first.
#include "audio/modules/distortion.h"

#include <array>

#include "audio/analogbuffer.h"
#include "audio/exacttanh.h"
#include "audio/inputvalues.h"
#include "audio/utils.h"
#include "audio/vectorclones.h"

namespace audio::modules {

namespace {

constexpr std::array<float, 4> POINTS = {0.25f, 0.5f, 0.75f, 1.0f};

// y[n] = the mean of 10 tanh(k u) over the block's four points u after sample n - 1, where x
// holds the three samples before the block, then the block.
QL_VECTOR_CLONES
void shapeBlock(float* __restrict y, const float* __restrict x, float k) {
    float u[POINTS.size()][BLOCK_SIZE];
    float curve[POINTS.size()][BLOCK_SIZE];
    for (std::size_t j = 0; j < POINTS.size(); ++j) {
        for (int n = 0; n < BLOCK_SIZE; ++n) u[j][n] = hermite(x[n], x[n + 1], x[n + 2], x[n + 3], POINTS[j]) * k;
        tanhBlock(curve[j], u[j]);
    }
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        float sum = 0.0f;
        for (std::size_t j = 0; j < POINTS.size(); ++j) sum += 10.0f * curve[j][n];
        y[n] = sum * 0.25f;
    }
}

}  // namespace

void Distortion::process() {
    const float k = floatOr(drive, 0.0f) * 0.1f;
    const float* block = audioData(in)->samples.data();
    float x[BLOCK_SIZE + 3];
    x[0] = h3_;
    x[1] = h2_;
    x[2] = h1_;
    copyBlock(x + 3, block);
    shapeBlock(samplesOf(out.data()), x, k);
    h3_ = block[BLOCK_SIZE - 3];
    h2_ = block[BLOCK_SIZE - 2];
    h1_ = block[BLOCK_SIZE - 1];
}

}  // namespace audio::modules
