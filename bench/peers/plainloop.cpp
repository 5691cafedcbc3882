// The peer benchmark's workload as one plain loop, the bound for a renderer on this machine: the
// best single-threaded loop for it, without an engine. 64 naive saws at 220 * 2^(0.0005 c) Hz,
// summed block by block: each saw's phase in closed form from its block's start, so that the
// compiler vectorises across samples, built for AVX-512, AVX2 and the x86-64 baseline and chosen
// at start, with fused multiply-adds where the processor has them. Then one RBJ low-pass at
// 2 kHz, Q 0.707 (a recursion, sample by sample), the 16-bit conversion, and one write of the
// whole 16-bit stereo raw file.
// usage: bench_peers_loop SECONDS OUT.raw
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr int BLOCK = 64;
constexpr int VOICES = 64;

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define VECTOR_CLONES
#endif

// Writes one block of each saw (phases in [0, 1), increments in cycles a sample) into sum, each in [-1, 1)
// scaled by 1 / VOICES, and advances the phases.
VECTOR_CLONES
void addSaws(float* __restrict sum, float* __restrict phase, const float* __restrict increment) {
    constexpr float scale = 2.0f / VOICES;
    float acc[BLOCK] = {};
    for (int c = 0; c < VOICES; ++c) {
        const float p0 = phase[c];
        const float inc = increment[c];
        for (int i = 0; i < BLOCK; ++i) {
            const float p = p0 + static_cast<float>(i + 1) * inc;  // in (0, 2): truncation is floor
            acc[i] += (p - static_cast<float>(static_cast<std::int32_t>(p))) * scale - 1.0f / VOICES;
        }
        const float end = p0 + BLOCK * inc;
        phase[c] = end - std::floor(end);
    }
    for (int i = 0; i < BLOCK; ++i) sum[i] = acc[i];
}

// The low-pass in place; the state is x1, x2, y1, y2.
void lowPass(float* block, float* state, float b0, float b1, float a1, float a2) {
    float x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
    for (int i = 0; i < BLOCK; ++i) {
        const float x = block[i];
        const float y = b0 * (x + x2) + b1 * x1 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        block[i] = y;
    }
    state[0] = x1;
    state[1] = x2;
    state[2] = y1;
    state[3] = y2;
}

// The block as 16-bit stereo frames, the same sample on both sides.
VECTOR_CLONES
void toPcm(const float* __restrict block, std::int16_t* __restrict pcm) {
    for (int i = 0; i < BLOCK; ++i) {
        const float y = block[i] < -1.0f ? -1.0f : (block[i] > 1.0f ? 1.0f : block[i]);
        const auto s = static_cast<std::int16_t>(y * 32767.0f);
        pcm[2 * i] = s;
        pcm[2 * i + 1] = s;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_peers_loop SECONDS OUT.raw\n");
        return 2;
    }
    const long frames = std::lround(std::atof(argv[1]) * RATE);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }

    float phase[VOICES];
    float increment[VOICES];
    for (int c = 0; c < VOICES; ++c) {
        phase[c] = 0.0f;
        increment[c] = static_cast<float>(220.0 * std::pow(2.0, 0.0005 * c) / RATE);
    }
    const double w0 = 2.0 * M_PI * 2000.0 / RATE;
    const double alpha = std::sin(w0) / (2.0 * 0.707);
    const double a0 = 1.0 + alpha;
    const auto b0 = static_cast<float>((1.0 - std::cos(w0)) / 2.0 / a0);
    const auto b1 = static_cast<float>((1.0 - std::cos(w0)) / a0);
    const auto a1 = static_cast<float>(-2.0 * std::cos(w0) / a0);
    const auto a2 = static_cast<float>((1.0 - alpha) / a0);
    float state[4] = {};

    const long blocks = (frames + BLOCK - 1) / BLOCK;
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(blocks) * BLOCK * 2);
    for (long b = 0; b < blocks; ++b) {
        float sum[BLOCK] = {};
        addSaws(sum, phase, increment);
        lowPass(sum, state, b0, b1, a1, a2);
        toPcm(sum, pcm.data() + b * BLOCK * 2);
    }
    const auto size = static_cast<std::size_t>(frames) * 2;
    const bool written = std::fwrite(pcm.data(), sizeof(std::int16_t), size, out) == size;
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
