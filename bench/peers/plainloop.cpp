// The peer benchmark's workload as one plain loop, the bound for a renderer on this machine:
// 64 naive saws at 220 * 2^(0.0005 c) Hz summed block by block (each saw's phase in closed form
// from its block start, so the compiler vectorises across samples), one RBJ low-pass at 2 kHz,
// Q 0.707, written to a 16-bit stereo raw file.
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

    double phase[VOICES];
    float increment[VOICES];
    for (int c = 0; c < VOICES; ++c) {
        phase[c] = 0.0;
        increment[c] = static_cast<float>(220.0 * std::pow(2.0, 0.0005 * c) / RATE);
    }
    const double w0 = 2.0 * M_PI * 2000.0 / RATE;
    const double alpha = std::sin(w0) / (2.0 * 0.707);
    const double a0 = 1.0 + alpha;
    const float b0 = static_cast<float>((1.0 - std::cos(w0)) / 2.0 / a0);
    const float b1 = static_cast<float>((1.0 - std::cos(w0)) / a0);
    const float a1 = static_cast<float>(-2.0 * std::cos(w0) / a0);
    const float a2 = static_cast<float>((1.0 - alpha) / a0);
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames) * 2);
    for (long start = 0; start < frames; start += BLOCK) {
        float sum[BLOCK] = {};
        for (int c = 0; c < VOICES; ++c) {
            const float p0 = static_cast<float>(phase[c]);
            const float inc = increment[c];
            for (int i = 0; i < BLOCK; ++i) {
                const float p = p0 + static_cast<float>(i + 1) * inc;
                sum[i] += 2.0f * (p - static_cast<float>(static_cast<std::int32_t>(p))) - 1.0f;
            }
            phase[c] += BLOCK * static_cast<double>(inc);
            phase[c] -= std::floor(phase[c]);
        }
        const long n = frames - start < BLOCK ? frames - start : BLOCK;
        for (long i = 0; i < n; ++i) {
            const float x = sum[i] * (1.0f / VOICES);
            const float y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            const auto s = static_cast<std::int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, y)) * 32767.0f));
            pcm[static_cast<std::size_t>(2 * (start + i))] = s;
            pcm[static_cast<std::size_t>(2 * (start + i) + 1)] = s;
        }
    }
    const bool written = std::fwrite(pcm.data(), sizeof(std::int16_t), pcm.size(), out) == pcm.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
