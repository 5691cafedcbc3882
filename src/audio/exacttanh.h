// tanh over a block of floats, vectorised and equal bit for bit to the C library's tanhf (the
// fdlibm algorithm glibc uses): what a process step may use in place of std::tanh without
// changing a single sample of what it computes.
#pragma once

namespace audio {

// y[i] = std::tanh(x[i]) over a block of BLOCK_SIZE samples, the same float for every input:
// zeros keep their sign, denormals and other tiny inputs give x(1 + x), |x| >= 22 and infinities
// give ±1 and a NaN gives a NaN. y and x are disjoint.
void tanhBlock(float* y, const float* x);

}  // namespace audio
