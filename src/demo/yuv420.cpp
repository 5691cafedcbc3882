// toYuv420: BT.601 in 15-bit fixed point, row by row, on AVX2 where the processor has it and
// one pixel at a time elsewhere, with the same integer arithmetic and so the same bytes.
#include "demo/yuv420.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstring>

namespace demo {

namespace {

// BT.601 studio range in 15-bit fixed point: Y = 16 + 0.2568 R + 0.5041 G + 0.0979 B, and
// U and V, whose coefficients are rounded so that every grey has U = V = 128 exactly.
constexpr int FIXED = 15;
constexpr int YR = 8414, YG = 16519, YB = 3208;
constexpr int UR = -4857, UG = -9535, UB = 14392;
constexpr int VR = 14392, VG = -12052, VB = -2340;
constexpr int LUMA_BIAS = (16 << FIXED) + (1 << (FIXED - 1));
constexpr int CHROMA_BIAS = (128 << (FIXED + 2)) + (1 << (FIXED + 1));

unsigned char lumaOf(int r, int g, int b) {
    return static_cast<unsigned char>((YR * r + YG * g + YB * b + LUMA_BIAS) >> FIXED);
}

// From the sums of 4 pixels' channels.
unsigned char chromaOf(int cr, int cg, int cb, int r4, int g4, int b4) {
    return static_cast<unsigned char>((cr * r4 + cg * g4 + cb * b4 + CHROMA_BIAS) >> (FIXED + 2));
}

// The luma of `count` BGRA pixels, from `first` on.
void lumaRowFrom(const unsigned char* bgra, unsigned char* luma, int first, int count) {
    for (int x = first; x < count; ++x) luma[x] = lumaOf(bgra[4 * x + 2], bgra[4 * x + 1], bgra[4 * x]);
}

// The chroma of `count` 2 x 2 blocks of two BGRA rows, from block `first` on.
void chromaRowFrom(const unsigned char* top, const unsigned char* bottom, unsigned char* u, unsigned char* v, int first,
                   int count) {
    for (int x = first; x < count; ++x) {
        const unsigned char* a = top + 8 * x;
        const unsigned char* b = bottom + 8 * x;
        const int r4 = a[2] + a[6] + b[2] + b[6], g4 = a[1] + a[5] + b[1] + b[5], b4 = a[0] + a[4] + b[0] + b[4];
        u[x] = chromaOf(UR, UG, UB, r4, g4, b4);
        v[x] = chromaOf(VR, VG, VB, r4, g4, b4);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same integer arithmetic on AVX2, 32 pixels or 16 blocks at a time, for processors that
// have it: a 1280 x 720 picture in about a third of a millisecond instead of one and a half.
// Each pixel's channels are widened to 16 bits and multiplied by their coefficients in pairs
// (B and G, R and the unused byte), and the pairs are added.
#define QL_AVX2 __attribute__((target("avx2")))

QL_AVX2 inline __m256i widenedMadd(__m256i pixels, __m256i coefficients, bool high) {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_madd_epi16(high ? _mm256_unpackhi_epi8(pixels, zero) : _mm256_unpacklo_epi8(pixels, zero),
                             coefficients);
}

// The luma of 8 pixels as 32-bit integers, in order.
QL_AVX2 inline __m256i lumaOfEight(const unsigned char* bgra) {
    const __m256i coefficients = _mm256_setr_epi16(YB, YG, YR, 0, YB, YG, YR, 0, YB, YG, YR, 0, YB, YG, YR, 0);
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra));
    // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7: the pairwise sums put them back in order.
    const __m256i sums =
        _mm256_hadd_epi32(widenedMadd(pixels, coefficients, false), widenedMadd(pixels, coefficients, true));
    return _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(LUMA_BIAS)), FIXED);
}

QL_AVX2 void lumaRowAvx2(const unsigned char* bgra, unsigned char* luma, int count) {
    int x = 0;
    for (; x + 32 <= count; x += 32) {
        const unsigned char* p = bgra + 4 * x;
        const __m256i low = _mm256_packs_epi32(lumaOfEight(p), lumaOfEight(p + 32));
        const __m256i high = _mm256_packs_epi32(lumaOfEight(p + 64), lumaOfEight(p + 96));
        // Packing works within each 128-bit half: groups of 4 pixels come out as 0 2 4 6 1 3 5 7.
        const __m256i bytes =
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(luma + x), bytes);
    }
    lumaRowFrom(bgra, luma, x, count);
}

// For 8 pixels of the top row and the 8 below them, each pixel pair's weighted channels added:
// pixels 0 to 3 in the low half, 4 to 7 in the high half.
QL_AVX2 inline __m256i weightedColumns(__m256i top, __m256i bottom, __m256i coefficients) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero));
    const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero));
    return _mm256_hadd_epi32(_mm256_madd_epi16(low, coefficients), _mm256_madd_epi16(high, coefficients));
}

// 16 blocks' chroma from the weighted columns of their 32 pixels, 8 in each of `columns`.
QL_AVX2 inline __m128i chromaOfSixteen(const __m256i* columns) {
    const __m256i bias = _mm256_set1_epi32(CHROMA_BIAS);
    // Blocks 0 1 4 5 | 2 3 6 7, and 8 9 12 13 | 10 11 14 15.
    const __m256i first =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(columns[0], columns[1]), bias), FIXED + 2);
    const __m256i second =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(columns[2], columns[3]), bias), FIXED + 2);
    const __m256i words = _mm256_packs_epi32(first, second);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    // Groups 0 1 4 5, 2 3 6 7, 8 9 12 13, 10 11 14 15, then pairs put in order.
    const __m256i groups = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0));
    return _mm_shuffle_epi8(_mm256_castsi256_si128(groups),
                            _mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15));
}

QL_AVX2 void chromaRowAvx2(const unsigned char* top, const unsigned char* bottom, unsigned char* u, unsigned char* v,
                           int count) {
    const __m256i uCoefficients = _mm256_setr_epi16(UB, UG, UR, 0, UB, UG, UR, 0, UB, UG, UR, 0, UB, UG, UR, 0);
    const __m256i vCoefficients = _mm256_setr_epi16(VB, VG, VR, 0, VB, VG, VR, 0, VB, VG, VR, 0, VB, VG, VR, 0);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        __m256i uColumns[4], vColumns[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 8 * x + 32 * k));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 8 * x + 32 * k));
            uColumns[k] = weightedColumns(a, b, uCoefficients);
            vColumns[k] = weightedColumns(a, b, vCoefficients);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x), chromaOfSixteen(uColumns));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x), chromaOfSixteen(vColumns));
    }
    chromaRowFrom(top, bottom, u, v, x, count);
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

void lumaRow(const unsigned char* bgra, unsigned char* luma, int count) {
#ifdef QL_AVX2
    if (hasAvx2) return lumaRowAvx2(bgra, luma, count);
#endif
    lumaRowFrom(bgra, luma, 0, count);
}

void chromaRow(const unsigned char* top, const unsigned char* bottom, unsigned char* u, unsigned char* v, int count) {
#ifdef QL_AVX2
    if (hasAvx2) return chromaRowAvx2(top, bottom, u, v, count);
#endif
    chromaRowFrom(top, bottom, u, v, 0, count);
}

}  // namespace

void toYuv420(const unsigned char* bgra, int width, int height, std::vector<unsigned char>& out) {
    const int w = width + width % 2, h = height + height % 2;
    const size_t lumaSize = static_cast<size_t>(w) * h, chromaSize = lumaSize / 4;
    out.resize(lumaSize + 2 * chromaSize);
    unsigned char* luma = out.data();
    unsigned char* u = luma + lumaSize;
    unsigned char* v = u + chromaSize;
    const size_t stride = static_cast<size_t>(width) * 4;
    // A padding row reads as black.
    const std::vector<unsigned char> black(stride, 0);
    for (int y = 0; y < h; y += 2) {
        // GL's rows go up from the bottom; the video's go down from the top.
        const unsigned char* top = y < height ? bgra + (height - 1 - y) * stride : black.data();
        const unsigned char* bottom = y + 1 < height ? bgra + (height - 2 - y) * stride : black.data();
        unsigned char* lumaTop = luma + static_cast<size_t>(y) * w;
        unsigned char* lumaBottom = lumaTop + w;
        unsigned char* uRow = u + static_cast<size_t>(y / 2) * (w / 2);
        unsigned char* vRow = v + static_cast<size_t>(y / 2) * (w / 2);
        lumaRow(top, lumaTop, width);
        lumaRow(bottom, lumaBottom, width);
        chromaRow(top, bottom, uRow, vRow, width / 2);
        if (width % 2 != 0) {
            // The last column beside a black padding pixel.
            unsigned char a[8] = {}, b[8] = {};
            std::memcpy(a, top + stride - 4, 4);
            std::memcpy(b, bottom + stride - 4, 4);
            lumaTop[width] = lumaBottom[width] = lumaOf(0, 0, 0);
            chromaRowFrom(a, b, uRow + width / 2, vRow + width / 2, 0, 1);
        }
    }
}

}  // namespace demo
