// Deterministic randomness for the generators: a fixed-seed generator and value noise that
// wraps around a square period, so pictures built from it tile without seams.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace datagen {

// SplitMix64: tiny, fast and the same on every compiler and library, unlike the standard
// distributions.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Roughly normal: the sum of four uniforms, scaled to unit variance.
    double gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }

private:
    uint64_t state_;
};

// Value noise on a lattice of cellsX × cellsY points that repeats every cellsX (cellsY) lattice
// steps, smoothly interpolated (quintic fade). Sample with coordinates in lattice units.
class TileNoise {
public:
    TileNoise(int cells, uint64_t seed) : TileNoise(cells, cells, seed) {}
    TileNoise(int cellsX, int cellsY, uint64_t seed)
        : cellsX_(cellsX), cellsY_(cellsY), values_(static_cast<size_t>(cellsX) * cellsY) {
        Rng rng(seed);
        for (auto& v : values_) v = static_cast<float>(rng.uniform() * 2.0 - 1.0);
    }
    // In [-1, 1].
    float at(double x, double y) const {
        const double fx = std::floor(x), fy = std::floor(y);
        const int x0 = wrap(static_cast<long>(fx), cellsX_), y0 = wrap(static_cast<long>(fy), cellsY_);
        const int x1 = wrap(x0 + 1, cellsX_), y1 = wrap(y0 + 1, cellsY_);
        const double tx = fade(x - fx), ty = fade(y - fy);
        const double a = lerp(v(x0, y0), v(x1, y0), tx);
        const double b = lerp(v(x0, y1), v(x1, y1), tx);
        return static_cast<float>(lerp(a, b, ty));
    }
    int cellsX() const { return cellsX_; }
    int cellsY() const { return cellsY_; }
    // Samples with u, v in [0, 1) across one period.
    float atUnit(double u, double v) const { return at(u * cellsX_, v * cellsY_); }

private:
    static int wrap(long i, int n) { return static_cast<int>(((i % n) + n) % n); }
    double v(int x, int y) const { return values_[static_cast<size_t>(y) * cellsX_ + x]; }
    static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double lerp(double a, double b, double t) { return a + (b - a) * t; }

    int cellsX_, cellsY_;
    std::vector<float> values_;
};

// Fractal sum of tiling octaves: octave k has baseX × 2^k by baseY × 2^k lattice cells across
// the tile, weight gain^k. Result roughly in [-1, 1].
class TileFbm {
public:
    TileFbm(int baseCells, int octaves, double gain, uint64_t seed)
        : TileFbm(baseCells, baseCells, octaves, gain, seed) {}
    TileFbm(int baseX, int baseY, int octaves, double gain, uint64_t seed) : gain_(gain) {
        for (int k = 0; k < octaves; ++k) layers_.emplace_back(baseX << k, baseY << k, seed * 7919 + k);
    }
    // u, v in [0, 1) across the tile.
    float at(double u, double v) const {
        double sum = 0, weight = 1, norm = 0;
        for (const auto& layer : layers_) {
            sum += weight * layer.atUnit(u, v);
            norm += weight;
            weight *= gain_;
        }
        return static_cast<float>(sum / norm * 1.6);
    }

private:
    double gain_;
    std::vector<TileNoise> layers_;
};

}  // namespace datagen
