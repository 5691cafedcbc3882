// The C library computes tanhf from expm1f (fdlibm's algorithms, as glibc ships them), choosing
// among several formulas by branches on the argument's bits. Here every formula is computed for
// every lane and the right one selected, in the same operations and order as the library's, so
// the compiler can vectorise a whole block and each result is still the library's bit for bit.
// That holds for all 2^32 inputs in the AVX-512, AVX2 and baseline versions alike (the audio
// library is built without fused multiply-adds); the tests compare a dense sweep.
#include "audio/exacttanh.h"

#include <bit>
#include <cstdint>

#include "audio/constants.h"
#include "audio/vectorclones.h"

namespace audio {

namespace {

constexpr float LN2_HI = 6.9313812256e-01f;
constexpr float LN2_LO = 9.0580006145e-06f;
constexpr float INV_LN2 = 1.4426950216e+00f;

inline std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }
inline float floatOf(std::uint32_t u) { return std::bit_cast<float>(u); }

// c ? a : b without a branch. A chain of conditional expressions becomes control flow that the
// vectoriser gives up on; these masks it turns into vector blends.
inline float pick(bool c, float a, float b) {
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(c);
    return floatOf((bitsOf(a) & mask) | (bitsOf(b) & ~mask));
}
inline std::int32_t pick(bool c, std::int32_t a, std::int32_t b) {
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(c);
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(a) & mask) | (static_cast<std::uint32_t>(b) & ~mask));
}

// e^y - 1 as the library computes it, for |y| < 64 (tanh needs |y| <= 44). y = k ln 2 + r with
// |r| <= ln 2 / 2 (k = ±1 straight from ln 2 near ±0.5 ln 2 to 1.5 ln 2, else rounded), a
// rational approximation of e^r - 1, then 2^k put back by the formula that keeps its rounding
// for that k.
[[gnu::always_inline]] inline float expm1Exact(float y) {
    const std::uint32_t hy = bitsOf(y);
    const std::uint32_t hx = hy & 0x7fffffffu;
    const bool negative = (hy & 0x80000000u) != 0;
    const bool reduce = hx > 0x3eb17218u;   // |y| > ln 2 / 2
    const bool nearOne = hx < 0x3f851592u;  // |y| < 1.5 ln 2: k = ±1
    const auto kRounded = static_cast<std::int32_t>(INV_LN2 * y + pick(negative, -0.5f, 0.5f));
    const auto tk = static_cast<float>(kRounded);
    const float hiRounded = y - tk * LN2_HI;
    const float loRounded = tk * LN2_LO;
    const float hiNear = pick(negative, y + LN2_HI, y - LN2_HI);
    const float loNear = pick(negative, -LN2_LO, LN2_LO);
    const float hi = pick(nearOne, hiNear, hiRounded);
    const float lo = pick(nearOne, loNear, loRounded);
    const std::int32_t k = pick(reduce, pick(nearOne, pick(negative, -1, 1), kRounded), 0);
    const float reduced = hi - lo;
    const float x = pick(reduce, reduced, y);
    const float c = pick(reduce, (hi - reduced) - lo, 0.0f);  // the rounding error of hi - lo

    const float hfx = 0.5f * x;
    const float hxs = x * hfx;
    const float r1 =
        1.0f + hxs * (-3.3333335072e-02f +
                      hxs * (1.5873016091e-03f +
                             hxs * (-7.9365076090e-05f + hxs * (4.0082177293e-06f + hxs * -2.0109921195e-07f))));
    const float t = 3.0f - r1 * hfx;
    const float e0 = hxs * ((r1 - t) / (6.0f - x * t));
    const float resultK0 = x - (x * e0 - hxs);
    float e = (x * (e0 - c) - c);
    e -= hxs;
    const float resultMinus1 = 0.5f * (x - e) - 0.5f;
    const float resultPlus1 = pick(x < -0.25f, -2.0f * (e - (x + 0.5f)), 1.0f + 2.0f * (x - e));
    // 2^k times (1 + r), built by adding k to the exponent bits, in three forms by the size of k.
    const std::uint32_t kShift = static_cast<std::uint32_t>(k) << 23;
    const float resultFar = floatOf(bitsOf(1.0f - (e - x)) + kShift) - 1.0f;
    const auto kSmall = static_cast<std::uint32_t>(k < 0 ? 0 : (k > 24 ? 24 : k));
    const float resultLow = floatOf(bitsOf(floatOf(0x3f800000u - (0x1000000u >> kSmall)) - (e - x)) + kShift);
    const auto kHigh = static_cast<std::uint32_t>(k < 0 ? 0 : (k > 126 ? 126 : k));
    float resultHigh = x - (e + floatOf((0x7fu - kHigh) << 23));
    resultHigh += 1.0f;
    resultHigh = floatOf(bitsOf(resultHigh) + kShift);

    float r = pick((k <= -2) | (k > 56), resultFar, pick(k < 23, resultLow, resultHigh));
    r = pick(k == 1, resultPlus1, r);
    r = pick(k == -1, resultMinus1, r);
    r = pick(k == 0, resultK0, r);
    r = pick(!reduce & (hx < 0x33000000u), y, r);  // |y| < 2^-25: e^y - 1 rounds to y
    r = pick(negative & (hx >= 0x4195b844u), -1.0f, r);
    return r;
}

// tanh |x| is 1 - 2 / (e^2|x| + 1) from 1 on, -(e^-2|x| - 1) / (e^-2|x| + 1) below it, 1 from 22
// on; the sign is put back last. Tiny inputs give x(1 + x), infinities ±1 and NaNs a NaN.
[[gnu::always_inline]] inline float tanhExact(float x) {
    const std::uint32_t jx = bitsOf(x);
    const std::uint32_t ix = jx & 0x7fffffffu;
    const bool negative = (jx & 0x80000000u) != 0;
    // Beyond 22 (and for infinities and NaNs) the lane's value is replaced below; bounding it
    // keeps the exponential's rounding to an integer within range.
    const float ax = pick(ix < 0x41b00000u, floatOf(ix), 22.0f);
    const bool big = ix >= 0x3f800000u;
    const float t = expm1Exact(pick(big, 2.0f * ax, -2.0f * ax));
    float z = pick(big, 1.0f - 2.0f / (t + 2.0f), -t / (t + 2.0f));
    z = pick(ix >= 0x41b00000u, 1.0f, z);
    z = pick(negative, -z, z);
    z = pick(ix < 0x24000000u, x * (1.0f + x), z);
    z = pick(ix == 0, x, z);
    z = pick(ix >= 0x7f800000u, pick(negative, 1.0f / x - 1.0f, 1.0f / x + 1.0f), z);
    return z;
}

}  // namespace

QL_VECTOR_CLONES
void tanhBlock(float* __restrict y, const float* __restrict x) {
    for (int i = 0; i < BLOCK_SIZE; ++i) y[i] = tanhExact(x[i]);
}

}  // namespace audio
