// Onsets by spectral flux with an adaptive threshold (S. Dixon, "Onset detection revisited",
// 2006); spectra by a plain radix-2 FFT, which is all a 2048-point window needs.
#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace music {

namespace {

// Turns a mono signal into windowed spectra and derives two things from them: decibel columns for
// display, and onset times from the rise in energy between neighbouring frames. Both paths go
// through magnitudes, which windows the samples and calls fft; they differ in window size and in
// how they compress the result. The window sizes must be powers of two, because fft halves its
// input down to pairs.
constexpr std::size_t WINDOW = 4096;

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the values in bit-reversed order. j counts along with i but carries from the top bit
    // down: with 8 values, index 3 (011) swaps with 6 (110). The test i < j swaps a pair once, not
    // back again.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Merges transforms of half the length into longer ones, in place; w steps through the roots
    // of unity for the current length.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / double(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Magnitudes of the window of `size` frames centred on `centre` (zeros beyond the ends),
// scaled so that a full-scale sine gives 1 in its bin.
std::vector<double> magnitudes(const std::vector<float>& x, std::ptrdiff_t centre, std::size_t size) {
    std::vector<std::complex<double>> a(size);
    const std::ptrdiff_t first = centre - std::ptrdiff_t(size / 2);
    for (std::size_t i = 0; i < size; ++i) {
        const std::ptrdiff_t at = first + std::ptrdiff_t(i);
        if (at < 0 || at >= std::ptrdiff_t(x.size())) continue;
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(size));
        a[i] = x[std::size_t(at)] * hann;
    }
    fft(a);
    std::vector<double> m(size / 2);
    // A sine of amplitude 1 puts size / 2 into its bin, and the Hann window halves that to size /
    // 4, hence the factor 4 / size.
    for (std::size_t k = 0; k < m.size(); ++k) m[k] = std::abs(a[k]) * 4.0 / double(size);
    return m;
}

}  // namespace

const std::vector<Section>& sections() {
    static const std::vector<Section> list = {
        {"intro", 0, 24},   {"groove", 24, 72},  {"break", 72, 88},  {"groove II", 88, 120},
        {"drop", 120, 136}, {"surge", 136, 150}, {"full", 150, 200}, {"outro", 200, END_BEAT},
    };
    return list;
}

Spectrum spectrum(const std::vector<float>& mono, std::size_t hop) {
    Spectrum s;
    s.bins = int(WINDOW / 2);
    s.hopSeconds = double(hop) / RATE;
    // The hop must be above zero for the loop to advance. The first column is centred on frame 0,
    // so half of its window is padding.
    for (std::size_t centre = 0; centre < mono.size(); centre += hop) {
        const std::vector<double> m = magnitudes(mono, std::ptrdiff_t(centre), WINDOW);
        std::vector<float> db(m.size());
        // The small offset keeps the logarithm finite and sets the floor at -180 dB.
        for (std::size_t k = 0; k < m.size(); ++k) db[k] = float(20.0 * std::log10(m[k] + 1e-9));
        s.columnsDb.push_back(std::move(db));
    }
    return s;
}

std::vector<double> onsets(const std::vector<float>& mono) {
    constexpr std::size_t hop = 256, size = 1024;
    constexpr int neighbourhood = 7;  // frames each side for the local mean (about 40 ms)
    constexpr double margin = 0.15;   // above the local mean, in units of the flux's mean
    std::vector<double> flux;
    std::vector<double> previous;
    for (std::size_t centre = 0; centre < mono.size(); centre += hop) {
        std::vector<double> m = magnitudes(mono, std::ptrdiff_t(centre), size);
        // Compresses the range so that a quiet attack still shows beside loud sustained sound.
        for (double& v : m) v = std::log1p(1000.0 * v);
        double f = 0.0;
        // Only rising bins count, so a note that fades adds nothing. The first frame has no
        // predecessor and gets flux 0.
        if (!previous.empty())
            for (std::size_t k = 0; k < m.size(); ++k) f += std::max(0.0, m[k] - previous[k]);
        flux.push_back(f);
        previous = std::move(m);
    }
    double mean = 0.0;
    for (double f : flux) mean += f;
    mean /= std::max<std::size_t>(flux.size(), 1);

    std::vector<double> times;
    // The bound is written as i + 1 < size because size - 1 would wrap around on an empty list.
    for (std::size_t i = 1; i + 1 < flux.size(); ++i) {
        const std::size_t from = i > neighbourhood ? i - neighbourhood : 0;
        const std::size_t to = std::min(flux.size() - 1, i + neighbourhood);
        bool peak = true;
        double local = 0.0;
        for (std::size_t j = from; j <= to; ++j) {
            if (flux[j] > flux[i]) peak = false;
            local += flux[j];
        }
        local /= double(to - from + 1);
        // With an overall mean of 2 and a local mean of 3, a peak needs at least 3.3; the last
        // test also drops peaks below half the overall mean.
        if (!peak || flux[i] < local + margin * mean || flux[i] < 0.5 * mean) continue;
        const double t = double(i * hop) / RATE;
        // Equal neighbouring values all pass as peaks; this gap keeps the earliest of them.
        if (!times.empty() && t - times.back() < 0.04) continue;
        times.push_back(t);
    }
    return times;
}

double distanceToGrid(double t, double grid) {
    // For t = 1.3 and a grid of 0.5 the nearest multiple is 3, which gives 0.2. The result does
    // not exceed half the grid.
    const double k = std::round(t / grid);
    return std::fabs(t - k * grid);
}

}  // namespace music
