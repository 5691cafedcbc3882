// Arithmetic on 64-sample blocks shared by the module library. Inline so that each loop is
// compiled into the calling process step, where the compiler can vectorise it.
#pragma once

#include <span>

#include "audio/constants.h"

// Marks a loop whose i-th step reads and writes only element i of its blocks. Callers pass whole
// blocks that are either the same block or disjoint, so no step depends on another; saying so
// lets the default build (whose vectoriser adds no run-time overlap checks) use SIMD for it.
#if defined(__clang__)
#define QL_ELEMENTWISE _Pragma("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define QL_ELEMENTWISE _Pragma("GCC ivdep")
#else
#define QL_ELEMENTWISE
#endif

namespace audio {

inline void fillBlock(float* dst, float v) {
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] = v;
}

inline void copyBlock(float* dst, const float* src) {
    QL_ELEMENTWISE
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] = src[i];
}

inline void scaleBlock(float* dst, const float* src, float g) {
    QL_ELEMENTWISE
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] = src[i] * g;
}

inline void multiplyBlocks(float* dst, const float* a, const float* b) {
    QL_ELEMENTWISE
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] = a[i] * b[i];
}

inline void addBlock(float* dst, const float* src) {
    QL_ELEMENTWISE
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] += src[i];
}

inline void addScaledBlock(float* dst, const float* src, float g) {
    QL_ELEMENTWISE
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] += src[i] * g;
}

inline void addProductBlock(float* dst, const float* a, const float* b) {
    QL_ELEMENTWISE
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] += a[i] * b[i];
}

inline void multiplyBlockInPlace(float* dst, const float* src) {
    QL_ELEMENTWISE
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] *= src[i];
}

// Any length, unlike the block operations.
inline void fillArray(std::span<float> array, float v) {
    for (float& x : array) x = v;
}

}  // namespace audio
