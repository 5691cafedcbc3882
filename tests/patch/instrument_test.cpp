// Instruments of the patch format, rendered through the library: a chord's pitches and levels,
// the allocation of voices (free, released longest ago, stolen), release tails and freeing, and
// voices fed from outside.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "patch/instrument.h"
#include "patch/patch.h"
#include "support/tempdir.h"

namespace {

constexpr double RATE = 44100.0;
constexpr double PI = 3.14159265358979323846;

struct Render {
    std::vector<float> left;
    int active = -1;  // the instrument's voices still processed at the end
};

// Renders `text` (a patch whose instrument is `pad`) to a float WAV and reads its left channel.
Render renderFile(const support::TempDir& dir, const std::string& path, double seconds, const char* instrument) {
    patch::Patch p(path);
    const std::string wav = dir.path("test.wav");
    p.render(wav, std::llround(seconds * RATE), audio::OfflineRenderer::SampleFormat::FLOAT32);
    Render r;
    if (const patch::Instrument* pad = p.graph().instrument(instrument)) r.active = pad->activeVoices();
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char* data = nullptr;
    std::uint32_t size = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            data = &bytes[at + 8];
            break;
        }
        at += 8 + size + (size & 1);
    }
    EXPECT_NE(data, nullptr) << "no data in " << wav;
    for (std::uint32_t i = 0; data != nullptr && i + 8 <= size; i += 8) {
        float x = 0.0f;
        std::memcpy(&x, data + i, 4);
        r.left.push_back(x);
    }
    return r;
}

Render render(const support::TempDir& dir, const std::string& text, double seconds) {
    return renderFile(dir, dir.write("test.patch", text), seconds, "pad");
}

// The amplitude of the sine at `hz` in x[from, to), through a Hann window.
double amplitudeAt(const std::vector<float>& x, double hz, double from, double to) {
    const auto a = static_cast<std::size_t>(from * RATE);
    const auto b = std::min(x.size(), static_cast<std::size_t>(to * RATE));
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (std::size_t i = a; i < b; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * PI * double(i - a) / double(b - a));
        const double phase = 2.0 * PI * hz * double(i) / RATE;
        re += w * x[i] * std::cos(phase);
        im += w * x[i] * std::sin(phase);
        windowSum += w;
    }
    return 2.0 * std::hypot(re, im) / windowSum;
}

// The frequency of the strongest sine within 2 % of `near`: a scan, then a golden-section search.
double peakNear(const std::vector<float>& x, double near, double from, double to) {
    double best = near, bestLevel = 0.0;
    for (double f = near * 0.98; f <= near * 1.02; f += near * 0.0005) {
        const double level = amplitudeAt(x, f, from, to);
        if (level > bestLevel) best = f, bestLevel = level;
    }
    double lo = best - near * 0.0005, hi = best + near * 0.0005;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 40; ++i) {
        const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (amplitudeAt(x, a, from, to) > amplitudeAt(x, b, from, to))
            hi = b;
        else
            lo = a;
    }
    return (lo + hi) / 2.0;
}

double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

double rmsOf(const std::vector<float>& x, double from, double to) {
    const auto a = static_cast<std::size_t>(from * RATE);
    const auto b = std::min(x.size(), static_cast<std::size_t>(to * RATE));
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += double(x[i]) * x[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

// A sine voice at the note's pitch, its level the velocity, shaped by an envelope of the given
// release (ms) when `release` is above 0.
std::string sineVoice(int voices, int release) {
    std::string text = "instrument pad " + std::to_string(voices) +
                       "\n"
                       "  module osc Sine\n"
                       "  connect voice.FREQ osc.FREQ\n"
                       "  connect voice.VELOCITY osc.GAIN\n"
                       "  module amp Mixer 1\n"
                       "  connect osc.OUT amp.CH0\n";
    if (release > 0) {
        text +=
            "  module env HQEnvelope\n"
            "  const env.ATT 2\n"
            "  const env.SUS 1\n"
            "  const env.TAU 44100\n"
            "  const env.REL " +
            std::to_string(release) +
            "\n"
            "  connect voice.CMD env.CMD\n"
            "  connect env.OUT amp.GAIN0\n";
    } else {
        text += "  const amp.GAIN0 1\n";
    }
    return text + "  connect amp.OUT voice.OUT\nend\nconnect pad.OUT dac.IN\n";
}

TEST(Instrument, AChordSoundsEachNoteAtItsPitchAndItsVelocitysLevel) {
    support::TempDir dir;
    const Render r = render(dir,
                            sineVoice(4, 0) +
                                "at 0 pad.CMD noteon C4 127\n"
                                "at 0 pad.CMD noteon E4 64\n"
                                "at 0 pad.CMD noteon G4 32\n",
                            1.5);
    ASSERT_EQ(r.left.size(), 66150u);
    const double c4 = amplitudeAt(r.left, noteHz(60), 0.2, 1.5);
    struct Case {
        int note;
        int velocity;
    };
    for (const Case c : {Case{60, 127}, Case{64, 64}, Case{67, 32}}) {
        const double hz = peakNear(r.left, noteHz(c.note), 0.2, 1.5);
        EXPECT_NEAR(cents(hz, noteHz(c.note)), 0.0, 1.0) << "note " << c.note << " sounds at " << hz << " Hz";
        EXPECT_NEAR(amplitudeAt(r.left, noteHz(c.note), 0.2, 1.5) / c4, c.velocity / 127.0, 0.01)
            << "note " << c.note << " at velocity " << c.velocity;
    }
    EXPECT_EQ(r.active, 3) << "three notes, three voices";
}

TEST(Instrument, VoicesGoFreeFirstThenReleasedLongestAgoThenTheOldestWithoutAClick) {
    support::TempDir dir;
    // Two voices with a long release: A and B released, C takes A's voice (released longest
    // ago) while B rings on; then D and E, held with C, steal the oldest.
    const std::string notes =
        "at 0 pad.CMD noteon A3 100\n"
        "at 0.05 pad.CMD noteon C4 100\n"
        "at 0.1 pad.CMD noteoff A3\n"
        "at 0.15 pad.CMD noteoff C4\n"
        "at 0.2 pad.CMD noteon E4 100\n";
    const Render r = render(dir, sineVoice(2, 3000) + notes, 0.6);
    const double b = amplitudeAt(r.left, noteHz(60), 0.3, 0.6);
    EXPECT_LT(amplitudeAt(r.left, noteHz(57), 0.3, 0.6), 0.01 * b) << "A3's voice was taken";
    EXPECT_GT(amplitudeAt(r.left, noteHz(64), 0.3, 0.6), 0.5 * b) << "E4 sounds";
    EXPECT_GT(b, 0.3) << "C4 rings on through its release";

    const Render stolen = render(dir,
                                 sineVoice(2, 3000) +
                                     "at 0 pad.CMD noteon A3 100\n"
                                     "at 0.05 pad.CMD noteon C4 100\n"
                                     "at 0.2 pad.CMD noteon E4 100\n",
                                 0.6);
    const double c = amplitudeAt(stolen.left, noteHz(60), 0.3, 0.6);
    EXPECT_LT(amplitudeAt(stolen.left, noteHz(57), 0.3, 0.6), 0.01 * c) << "the oldest, A3, was stolen";
    EXPECT_GT(amplitudeAt(stolen.left, noteHz(64), 0.3, 0.6), 0.5 * c);
    // No click at the steal: no step between samples larger than the three sines' fastest slope.
    const double slope = 2.0 * PI * noteHz(64) / RATE * 3.0;
    double largest = 0.0;
    for (std::size_t i = static_cast<std::size_t>(0.15 * RATE); i < static_cast<std::size_t>(0.3 * RATE); ++i)
        largest = std::max(largest, double(std::abs(stolen.left[i] - stolen.left[i - 1])));
    EXPECT_LT(largest, slope) << "a click at the steal";
}

TEST(Instrument, AReleasedVoiceRingsThroughItsReleaseThenGoesFree) {
    support::TempDir dir;
    const std::string notes = "at 0 pad.CMD noteon A4 127\nat 0.3 pad.CMD noteoff A4\n";
    const Render held = render(dir, sineVoice(4, 100) + notes, 0.29);
    EXPECT_EQ(held.active, 1);
    const Render ringing = render(dir, sineVoice(4, 100) + notes, 0.33);
    EXPECT_EQ(ringing.active, 1) << "still in its release";
    const Render done = render(dir, sineVoice(4, 100) + notes, 1.0);
    EXPECT_EQ(done.active, 0) << "silent, so free";
    const double before = rmsOf(done.left, 0.2, 0.3);
    EXPECT_GT(rmsOf(done.left, 0.3, 0.31), 0.5 * before) << "the release is heard, not cut";
    EXPECT_LT(rmsOf(done.left, 0.3, 0.31), before);
    EXPECT_LT(rmsOf(done.left, 0.6, 1.0), 1e-4);
    // Struck again while it rings, a note takes a new voice: the old one rings out beside it.
    const Render again =
        render(dir, sineVoice(4, 2000) + "at 0 pad.CMD noteon A4 127\nat 0.2 pad.CMD noteon A4 127\n", 0.25);
    EXPECT_EQ(again.active, 2);
}

TEST(Instrument, AnOuterLFOSweepsEveryVoiceAndTheScoreReachesEveryVoice) {
    support::TempDir dir;
    // The LFO is outside the instrument: at 2 Hz, its |sine| is 0 at 0.25 s and 0.5 s.
    const std::string text =
        "module lfo LFO\n"
        "const lfo.FREQ 2\n"
        "instrument pad 3\n"
        "  module osc Sine\n"
        "  connect voice.FREQ osc.FREQ\n"
        "  connect lfo.OUT osc.GAIN\n"
        "  module amp Mixer 1\n"
        "  connect osc.OUT amp.CH0\n"
        "  connect amp.OUT voice.OUT\n"
        "end\n"
        "connect pad.OUT dac.IN\n"
        "const pad.amp.GAIN0 0.5\n"
        "at 0 pad.CMD noteon C4 100\n"
        "at 0 pad.CMD noteon G4 100\n"
        "at 0.6 pad.amp.GAIN0 value 0.25\n";
    const Render r = render(dir, text, 1.0);
    for (const int note : {60, 67}) {
        const double peak = amplitudeAt(r.left, noteHz(note), 0.075, 0.175);
        EXPECT_NEAR(peak, 0.5 * 0.9, 0.1) << "note " << note << " at the LFO's peak";
        EXPECT_LT(amplitudeAt(r.left, noteHz(note), 0.23, 0.27), 0.25 * peak) << "note " << note;
        EXPECT_NEAR(amplitudeAt(r.left, noteHz(note), 0.825, 0.925) / peak, 0.5, 0.1)
            << "pad.amp.GAIN0 is every voice's";
    }
}

// The examples play the chords they say: every note of the chord at a level of its own, next to
// nothing between them.
TEST(Instrument, TheExamplesPlayTheirChords) {
    support::TempDir dir;
    const std::string examples = std::string(QL_SOURCE_DIR) + "/examples/";
    struct Case {
        const char* name;
        const char* instrument;
        double from, to;
        std::vector<int> notes;
        int notChord;  // a note between the chord's
        int voices;    // sounding at the end
    };
    const Case cases[] = {
        {"keys-synth", "synth", 0.5, 1.9, {57, 60, 64}, 62, 3},
        {"poly-pad", "pad", 0.8, 2.6, {57, 60, 64}, 62, 3},
        // The A minor chord released at 3.5 beats rings on under F (A3 and C4 are in both).
        {"poly-pad", "pad", 3.05, 3.3, {53, 57, 60, 64}, 62, 6},
        {"poly-pad", "pad", 3.8, 5.6, {53, 57, 60}, 55, 3},
        // A string's pluck is mostly its noise: the four strings are counted, not their pitches.
        {"pluck-chords", "harp", 0.07, 0.3, {}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.from) + " s");
        const Render r = renderFile(dir, examples + c.name + ".patch", c.to, c.instrument);
        EXPECT_EQ(r.active, c.voices);
        const double between = amplitudeAt(r.left, noteHz(c.notChord), c.from, c.to);
        for (const int note : c.notes) {
            const double level = amplitudeAt(r.left, noteHz(note), c.from, c.to);
            EXPECT_GT(level, 0.01) << "note " << note;
            EXPECT_GT(level, 5.0 * between) << "note " << note;
        }
    }
}

}  // namespace
