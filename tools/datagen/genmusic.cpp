// Generates the placeholder music data/music/drefin_orange_guy.ogg: 228 beats at 110 beats per
// minute in A minor plus a closing chord (about 128 s, stereo, 44100 Hz), made so the picture can
// pulse with it: a kick on every beat dominates the band below 100 Hz that the demo's loudness
// follower listens to, and the bass and pad duck under each kick so the level falls between beats.
// Sections follow the demo's timeline (intro, text scene, orange, paper, tunnel, balls, ending).
//
// Everything is computed from fixed seeds and encoded with a fixed Ogg stream serial, so the file
// is byte-for-byte the same on every run with the same libvorbis.
//
// Usage: genmusic OUT.ogg   (prints peak, RMS and the follower's level around the beats)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "noise.h"
#include "vorbisencoder.h"

namespace {

constexpr double kRate = 44100;
constexpr double kBpm = 110;
constexpr double kBeat = 60.0 / kBpm;          // seconds
constexpr int kBeats = 228;                    // the length of the demo
constexpr double kTail = 4.0;                  // the closing chord rings out after the last beat
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kOggSerial = 0x716c3031;    // "ql01": a fixed serial keeps the file stable

struct Stereo {
  std::vector<float> l, r;
  explicit Stereo(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
  size_t size() const { return l.size(); }
  void add(size_t i, double left, double right) {
    if (i >= l.size()) return;
    l[i] += static_cast<float>(left);
    r[i] += static_cast<float>(right);
  }
};

size_t sampleAt(double seconds) { return static_cast<size_t>(std::llround(seconds * kRate)); }
double beatTime(double beat) { return beat * kBeat; }
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Band-limited sawtooth step correction (polyBLEP) so the saws do not alias.
double polyBlep(double t, double dt) {
  if (t < dt) { t /= dt; return t + t - t * t - 1; }
  if (t > 1 - dt) { t = (t - 1) / dt; return t * t + t + t + 1; }
  return 0;
}

// Chamberlin state-variable low-pass; stable for the cutoffs used here (below ~8 kHz).
struct Svf {
  double low = 0, band = 0;
  double lowpass(double x, double cutoffHz, double q) {
    const double f = 2 * std::sin(kPi * std::min(cutoffHz, 8000.0) / kRate);
    low += f * band;
    const double high = x - low - band / q;
    band += f * high;
    return low;
  }
};

// Section switches, in beats.
struct Arrangement {
  static bool hats(double b) { return b >= 8 && b < 228 && !(b >= 68 && b < 72); }
  static bool bass(double b) { return b >= 16 && b < 228 && !(b >= 72 && b < 80); }
  static bool clap(double b) { return (b >= 40 && b < 72) || (b >= 104 && b < 224); }
  static bool openHat(double b) { return (b >= 24 && b < 68) || (b >= 88 && b < 228); }
  static bool arp(double b) { return b >= 72 && b < 228; }
};

// A minor: Am, F, C, G, one chord per bar of four beats. Pad voicings and bass roots (MIDI).
const int kPadChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
const int kBassRoots[4] = {33, 29, 36, 31};
int chordAt(double beat) { return static_cast<int>(std::floor(beat / 4)) % 4; }

// How far the kick pushes the other parts down, t seconds after a beat.
double duck(double beat, double depth) {
  if (beat < 0) return 1;
  const double t = (beat - std::floor(beat)) * kBeat;
  return 1 - depth * std::exp(-t / 0.11);
}

void kick(Stereo& out, double start, double gain) {
  const size_t s0 = sampleAt(start);
  double phase = 0;
  for (size_t i = 0; i < sampleAt(0.5); ++i) {
    const double t = i / kRate;
    const double freq = 46 + 120 * std::exp(-t / 0.03) + 40 * std::exp(-t / 0.004);
    phase += freq / kRate;
    const double amp = std::min(1.0, t / 0.0015) * std::exp(-t / 0.26);
    const double v = gain * amp * std::sin(2 * kPi * phase);
    out.add(s0 + i, v, v);
  }
}

void hat(Stereo& out, datagen::Rng& rng, double start, double gain, double decay, double pan) {
  const size_t s0 = sampleAt(start);
  double prev = 0, hp = 0;
  for (size_t i = 0; i < sampleAt(decay * 6); ++i) {
    const double t = i / kRate;
    const double n = rng.uniform() * 2 - 1;
    hp = 0.6 * (hp + n - prev);  // crude high-pass: keeps the sizzle above ~5 kHz
    prev = n;
    const double v = gain * hp * std::exp(-t / decay);
    out.add(s0 + i, v * (1 - pan), v * (1 + pan));
  }
}

void clap(Stereo& out, Stereo& send, datagen::Rng& rng, double start, double gain) {
  const size_t s0 = sampleAt(start);
  Svf band;
  for (size_t i = 0; i < sampleAt(0.45); ++i) {
    const double t = i / kRate;
    // Three quick bursts then a short tail: the smear of several hands.
    double env = 0;
    for (double k : {0.0, 0.011, 0.022}) if (t >= k) env = std::max(env, std::exp(-(t - k) / 0.005));
    if (t >= 0.025) env = std::max(env, 0.7 * std::exp(-(t - 0.025) / 0.09));
    band.lowpass(rng.uniform() * 2 - 1, 1400, 2.5);
    const double v = gain * env * band.band * 3;
    out.add(s0 + i, v, v);
    send.add(s0 + i, 0.25 * v, 0.25 * v);
  }
}

void crash(Stereo& out, datagen::Rng& rng, double start, double gain) {
  const size_t s0 = sampleAt(start);
  double pl = 0, pr = 0, hl = 0, hr = 0;
  for (size_t i = 0; i < sampleAt(2.5); ++i) {
    const double t = i / kRate;
    const double nl = rng.uniform() * 2 - 1, nr = rng.uniform() * 2 - 1;
    hl = 0.7 * (hl + nl - pl);
    hr = 0.7 * (hr + nr - pr);
    pl = nl;
    pr = nr;
    const double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.7);
    out.add(s0 + i, gain * env * hl, gain * env * hr);
  }
}

// A bass note: two slightly detuned saws through a resonant low-pass whose cutoff falls fast.
void bassNote(Stereo& out, double startBeat, double lengthBeats, int note, double gain) {
  const size_t s0 = sampleAt(beatTime(startBeat));
  const double hz = midiHz(note), dt = hz / kRate;
  double p1 = 0, p2 = 0.37;
  Svf f;
  const size_t n = sampleAt(beatTime(lengthBeats) + 0.03);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / kRate;
    const double saw1 = 2 * p1 - 1 - polyBlep(p1, dt);
    const double saw2 = 2 * p2 - 1 - polyBlep(p2, dt * 1.004);
    p1 += dt;
    if (p1 >= 1) p1 -= 1;
    p2 += dt * 1.004;
    if (p2 >= 1) p2 -= 1;
    const double cutoff = 180 + 900 * std::exp(-t / 0.06);
    const double release = std::clamp((n - i) / (0.03 * kRate), 0.0, 1.0);
    const double amp = std::min(1.0, t / 0.004) * release;
    const double beat = startBeat + t / kBeat;
    const double v = gain * amp * f.lowpass(0.5 * (saw1 + saw2), cutoff, 1.4) * duck(beat, 0.85);
    out.add(s0 + i, v, v);
  }
}

// The pad: each chord tone as three detuned saws per side, softly filtered, swelling in.
void padChord(Stereo& out, double startBeat, double lengthBeats, const int* notes, double gain) {
  const size_t s0 = sampleAt(beatTime(startBeat));
  const size_t n = sampleAt(beatTime(lengthBeats) + 0.6);
  const double detune[2][3] = {{-0.011, 0.002, 0.008}, {-0.007, -0.001, 0.012}};
  for (int k = 0; k < 3; ++k) {
    const double hz = midiHz(notes[k]);
    for (int side = 0; side < 2; ++side) {
      double phase[3] = {0.1 * k, 0.45 + 0.1 * side, 0.8};
      Svf f;
      for (size_t i = 0; i < n; ++i) {
        const double t = i / kRate;
        double sum = 0;
        for (int v = 0; v < 3; ++v) {
          const double dt = hz * (1 + detune[side][v]) / kRate;
          sum += 2 * phase[v] - 1 - polyBlep(phase[v], dt);
          phase[v] += dt;
          if (phase[v] >= 1) phase[v] -= 1;
        }
        const double beat = startBeat + t / kBeat;
        const double cutoff = 1300 + 600 * std::sin(2 * kPi * beat / 32);
        const double attack = std::min(1.0, t / 0.35);
        const double release = std::clamp((n - i) / (0.6 * kRate), 0.0, 1.0);
        const double v = gain * attack * release * f.lowpass(sum / 3, cutoff, 0.8) * duck(beat, 0.4);
        if (side == 0) out.add(s0 + i, v, 0);
        else out.add(s0 + i, 0, v);
      }
    }
  }
}

// A plucked square for the arpeggio.
void pluck(Stereo& out, Stereo& send, double startBeat, int note, double gain, double pan) {
  const size_t s0 = sampleAt(beatTime(startBeat));
  const double dt = midiHz(note) / kRate;
  double p = 0;
  Svf f;
  for (size_t i = 0; i < sampleAt(0.5); ++i) {
    const double t = i / kRate;
    double sq = p < 0.5 ? 1 : -1;
    sq += polyBlep(p, dt);
    double q = p + 0.5;
    if (q >= 1) q -= 1;
    sq -= polyBlep(q, dt);
    p += dt;
    if (p >= 1) p -= 1;
    const double amp = std::min(1.0, t / 0.002) * std::exp(-t / 0.1);
    const double v = gain * amp * f.lowpass(sq, 600 + 3500 * std::exp(-t / 0.05), 1.2);
    out.add(s0 + i, v * (1 - pan), v * (1 + pan));
    send.add(s0 + i, 0.35 * v * (1 - pan), 0.35 * v * (1 + pan));
  }
}

// Ping-pong echo of three sixteenths with damped feedback, for the arpeggio and claps.
void echo(const Stereo& send, Stereo& out) {
  const size_t d = sampleAt(beatTime(0.75));
  std::vector<double> bl(d, 0), br(d, 0);
  double dampL = 0, dampR = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t k = i % d;
    const double yl = bl[k], yr = br[k];
    dampL += 0.35 * (yr - dampL);
    dampR += 0.35 * (yl - dampR);
    bl[k] = send.l[i] + 0.42 * dampL;
    br[k] = send.r[i] + 0.42 * dampR;
    out.add(i, yl, yr);
  }
}

Stereo compose() {
  Stereo mix(sampleAt(beatTime(kBeats) + kTail));
  Stereo send(mix.size());
  datagen::Rng rng(0xD7EF1);

  for (int b = 0; b <= kBeats; ++b) kick(mix, beatTime(b), b == kBeats ? 0.9 : 0.8);

  for (int bar = 0; bar * 4 < kBeats; ++bar) {
    const double b0 = bar * 4;
    padChord(mix, b0, 4, kPadChords[bar % 4], b0 < 8 ? 0.03 : 0.034);
  }
  padChord(mix, kBeats, 3, kPadChords[0], 0.05);

  for (int step = 0; step < kBeats * 4; ++step) {
    const double b = step / 4.0;
    const int inBeat = step % 4;
    if (Arrangement::hats(b) && inBeat != 2) {
      const double accent = inBeat == 0 ? 0.14 : (inBeat == 3 ? 0.2 : 0.12);
      hat(mix, rng, beatTime(b), accent, 0.018, inBeat == 1 ? -0.3 : 0.25);
    }
    if (Arrangement::openHat(b) && inBeat == 2) hat(mix, rng, beatTime(b), 0.19, 0.09, 0.1);
    if (Arrangement::hats(b) && !Arrangement::openHat(b) && inBeat == 2)
      hat(mix, rng, beatTime(b), 0.1, 0.02, 0.1);
    if (Arrangement::bass(b) && (inBeat == 2 || (inBeat == 3 && step % 16 == 15))) {
      const int root = kBassRoots[chordAt(b)];
      const int note = (step % 16 == 14) ? root + 12 : root;
      bassNote(mix, b, inBeat == 2 ? 0.45 : 0.22, note, 0.34);
    }
    if (Arrangement::clap(b) && inBeat == 0 && static_cast<int>(b) % 2 == 1)
      clap(mix, send, rng, beatTime(b), 0.3);
    if (Arrangement::arp(b)) {
      // Up and down through the chord over two octaves, one note per sixteenth.
      static const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
      const int* chord = kPadChords[chordAt(b)];
      const int idx = pattern[step % 8];
      const int note = chord[idx % 3] + 12 * (idx / 3) + 12;
      const double level = (b >= 120 && b < 200) ? 0.1 : 0.075;
      pluck(mix, send, b, note, level * (inBeat == 0 ? 1.0 : 0.8), (step % 2) ? 0.35 : -0.35);
    }
  }
  for (int b : {24, 72, 88, 120, 200, kBeats}) crash(mix, rng, beatTime(b), 0.14);
  echo(send, mix);

  // The closing chord fades out before the file ends.
  const size_t fadeStart = sampleAt(beatTime(kBeats) + kTail - 1.5);
  for (size_t i = fadeStart; i < mix.size(); ++i) {
    const double g = 1 - double(i - fadeStart) / double(mix.size() - fadeStart);
    mix.l[i] *= static_cast<float>(g);
    mix.r[i] *= static_cast<float>(g);
  }
  return mix;
}

void normalise(Stereo& mix, double peakTarget) {
  float peak = 0;
  for (size_t i = 0; i < mix.size(); ++i) peak = std::max({peak, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
  const float g = static_cast<float>(peakTarget / peak);
  for (size_t i = 0; i < mix.size(); ++i) {
    mix.l[i] *= g;
    mix.r[i] *= g;
  }
}

// The demo's loudness follower (100 Hz Butterworth low-pass twice, 10 ms attack, 200 ms release,
// level = smoothstep of the envelope within the range heard so far), run per 64-frame block, to
// report how the visuals will pulse.
void report(const Stereo& mix) {
  const double K = std::tan(kPi * 100 / kRate);
  const double b0 = K * K / (1 + std::sqrt(2.0) * K + K * K), b1 = 2 * b0, b2 = b0;
  const double f1 = b1 * (1 / (K * K) - 1), f2 = 1 - (b0 + b1 + b2 + f1);
  const double att = std::exp(-1 / (0.01 * kRate)), rel = std::exp(-1 / (0.2 * kRate));
  double h[2][4] = {};
  double env = 0, lo = 10, hi = -10;
  const size_t blocks = mix.size() / 64;
  std::vector<float> level(blocks);
  double sumSq = 0;
  float peak = 0;
  for (size_t blk = 0; blk < blocks; ++blk) {
    for (size_t i = blk * 64; i < blk * 64 + 64; ++i) {
      double x = double(mix.l[i]) + mix.r[i];
      sumSq += double(mix.l[i]) * mix.l[i] + double(mix.r[i]) * mix.r[i];
      peak = std::max({peak, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
      for (auto& s : h) {
        const double y = b0 * x + b1 * s[0] + b2 * s[1] + f1 * s[2] + f2 * s[3];
        s[1] = s[0]; s[0] = x; s[3] = s[2]; s[2] = y;
        x = y;
      }
      const double e = std::fabs(x);
      const double c = e > env ? att : rel;
      env = c * env + (1 - c) * e;
    }
    lo = std::min(lo, env);
    hi = std::max(hi, env);
    double r = hi > lo ? (env - lo) / (hi - lo) : 0;
    r = std::clamp(r, 0.0, 1.0);
    level[blk] = static_cast<float>(r * r * (3 - 2 * r));
  }
  int beatsAbove = 0;
  float worstPeak = 1, worstTrough = 0;
  for (int b = 0; b < kBeats; ++b) {
    const size_t a = sampleAt(beatTime(b)) / 64, m = sampleAt(beatTime(b + 0.5)) / 64;
    const size_t z = sampleAt(beatTime(b + 0.9)) / 64;
    const float top = *std::max_element(level.begin() + a, level.begin() + m);
    const float trough = *std::min_element(level.begin() + m, level.begin() + z);
    beatsAbove += top > 0.8f;
    worstPeak = std::min(worstPeak, top);
    worstTrough = std::max(worstTrough, trough);
  }
  std::printf("length %.2f s, peak %.3f, RMS %.1f dBFS\n", mix.size() / kRate, peak,
              10 * std::log10(sumSq / (2.0 * mix.size())));
  std::printf("follower: level above 0.8 on %d of %d beats; lowest beat peak %.2f; highest "
              "second-half-of-beat minimum %.2f\n", beatsAbove, kBeats, worstPeak, worstTrough);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.ogg\n", argv[0]);
    return 2;
  }
  try {
    Stereo mix = compose();
    normalise(mix, 0.84);
    report(mix);
    music::VorbisSettings settings;
    settings.quality = 0.2f;
    settings.serial = kOggSerial;
    settings.tags = {{"TITLE", "drefin orange guy (placeholder)"}, {"ARTIST", "velkorn"}};
    music::encodeVorbis(argv[1], mix.l, mix.r, settings);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "genmusic: %s\n", e.what());
    return 1;
  }
  return 0;
}
