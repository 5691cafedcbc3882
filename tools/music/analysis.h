// Measures a rendered soundtrack the way a listener cannot be asked to in a test: levels per
// section, the demo's loudness follower, onsets against the beat grid, and a short-time spectrum.
#pragma once

#include <string>
#include <vector>

#include "audio/constants.h"

namespace music {

inline constexpr double RATE = audio::SAMPLE_RATE_D;
inline constexpr double BPM = 110.0;
inline constexpr double BEAT_SECONDS = 60.0 / BPM;
// The beat at which the demo ends (its last effects end at 1368 / 11 s); the sections, the
// report and the spectrogram all take it from here.
inline constexpr double END_BEAT = 228;

// The demo's timeline in beats, as the music follows it.
struct Section {
    const char* name;
    double fromBeat, toBeat;
};
const std::vector<Section>& sections();

// Short-time magnitude spectrum of the mono mix: Hann window of 4096 frames, one column every
// `hop` frames, centred on the column's time. Magnitudes are in dB against a full-scale sine.
struct Spectrum {
    int bins = 0;  // frequency bins per column, bin k at k * 44100 / 4096 Hz
    double hopSeconds = 0.0;
    std::vector<std::vector<float>> columnsDb;
};
Spectrum spectrum(const std::vector<float>& mono, std::size_t hop);

// Onset times in seconds: peaks of the positive spectral flux (log magnitudes, 5.8 ms hop) that
// stand out of their neighbourhood by a fixed margin, at least 40 ms apart.
std::vector<double> onsets(const std::vector<float>& mono);

// The distance from t to the nearest multiple of `grid` seconds.
double distanceToGrid(double t, double grid);

}  // namespace music
