// Hot loops built for more than one processor generation. QL_VECTOR_CLONES before a function
// definition makes GCC compile it for AVX-512, for AVX2 and for the x86-64 baseline, and the
// program picks the best version for the processor once, at start (function multi-versioning):
// the build still runs on any x86-64. The audio library is compiled with -ffp-contract=off, so no
// version fuses a multiply and an add into one rounding: every version computes the same samples
// bit for bit, only with wider vectors. Elsewhere (other compilers and processors, sanitizer
// builds) the macro is empty and the baseline is all there is.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define QL_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QL_VECTOR_CLONES
#endif
