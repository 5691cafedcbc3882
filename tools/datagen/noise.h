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

// Value noise on a lattice of `cells` × `cells` points that repeats every `cells` lattice steps,
// smoothly interpolated (quintic fade). Sample with coordinates in lattice units.
class TileNoise {
public:
  TileNoise(int cells, uint64_t seed) : cells_(cells), values_(static_cast<size_t>(cells) * cells) {
    Rng rng(seed);
    for (auto& v : values_) v = static_cast<float>(rng.uniform() * 2.0 - 1.0);
  }
  // In [-1, 1].
  float at(double x, double y) const {
    const double fx = std::floor(x), fy = std::floor(y);
    const int x0 = wrap(static_cast<long>(fx)), y0 = wrap(static_cast<long>(fy));
    const int x1 = wrap(x0 + 1), y1 = wrap(y0 + 1);
    const double tx = fade(x - fx), ty = fade(y - fy);
    const double a = lerp(v(x0, y0), v(x1, y0), tx);
    const double b = lerp(v(x0, y1), v(x1, y1), tx);
    return static_cast<float>(lerp(a, b, ty));
  }
  int cells() const { return cells_; }

private:
  int wrap(long i) const { return static_cast<int>(((i % cells_) + cells_) % cells_); }
  double v(int x, int y) const { return values_[static_cast<size_t>(y) * cells_ + x]; }
  static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
  static double lerp(double a, double b, double t) { return a + (b - a) * t; }

  int cells_;
  std::vector<float> values_;
};

// Fractal sum of tiling octaves over a picture of `size` pixels: octave k has base × 2^k lattice
// cells across the picture, weight gain^k. Result roughly in [-1, 1].
class TileFbm {
public:
  TileFbm(int baseCells, int octaves, double gain, uint64_t seed) : gain_(gain) {
    for (int k = 0; k < octaves; ++k) layers_.emplace_back(baseCells << k, seed * 7919 + k);
  }
  // u, v in [0, 1) across the tile.
  float at(double u, double v) const {
    double sum = 0, weight = 1, norm = 0;
    for (const auto& layer : layers_) {
      sum += weight * layer.at(u * layer.cells(), v * layer.cells());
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
