// Arithmetic on 64-sample blocks shared by the module library. Inline so that each loop is
// compiled into the calling process step, where the compiler can vectorise it.
#pragma once

#include <span>

#include "audio/constants.h"

namespace audio {

inline void fillBlock(float* dst, float v) {
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] = v;
}

inline void copyBlock(float* dst, const float* src) {
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] = src[i];
}

inline void scaleBlock(float* dst, const float* src, float g) {
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] = src[i] * g;
}

inline void multiplyBlocks(float* dst, const float* a, const float* b) {
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] = a[i] * b[i];
}

inline void addBlock(float* dst, const float* src) {
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] += src[i];
}

inline void addScaledBlock(float* dst, const float* src, float g) {
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] += src[i] * g;
}

inline void addProductBlock(float* dst, const float* a, const float* b) {
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] += a[i] * b[i];
}

inline void multiplyBlockInPlace(float* dst, const float* src) {
    for (int i = 0; i < BLOCK_SIZE; ++i) dst[i] *= src[i];
}

// Any length, unlike the block operations.
inline void fillArray(std::span<float> array, float v) {
    for (float& x : array) x = v;
}

}  // namespace audio
