// qlpatch -midifile as a user runs it: a song with tempo changes puts each note on the block
// that holds it, a chord of twenty notes in one block loses none, the sustain pedal holds a
// release, a controller sets its input between MIN and MAX, the render lasts to the song's end
// and the release, and a broken song or command line is refused with what was wrong.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "support/floatwav.h"
#include "support/midifilebuilder.h"
#include "support/shell.h"
#include "support/tempdir.h"

namespace {

using support::midiFile;
using support::MidiTrack;

const std::string QLPATCH = std::string(QL_BINARY_DIR) + "/qlpatch";

// A sine instrument with a click-free 1 ms attack and 5 ms release, 24 voices, at a tenth.
const char* const SINES =
    "instrument sines 24\n"
    "  module osc Sine\n"
    "  connect voice.FREQ osc.FREQ\n"
    "  module env HQEnvelope\n"
    "  const env.ATT 1\n"
    "  const env.SUS 1\n"
    "  const env.REL 5\n"
    "  const env.TAU 10\n"
    "  connect voice.CMD env.CMD\n"
    "  module amp Mixer 1\n"
    "  connect osc.OUT amp.CH0\n"
    "  connect env.OUT amp.GAIN0\n"
    "  connect amp.OUT voice.OUT\n"
    "end\n"
    "module level StereoMixer 1\n"
    "connect sines.OUT level.CH0\n"
    "const level.GAIN0 0.1\n"
    "connect level.OUT dac.IN\n";

struct Result {
    int status;
    std::string err;
    support::StereoSamples wav;
};

Result render(const support::TempDir& dir, const std::string& patchText, const std::string& song,
              const std::vector<std::string>& more = {}) {
    const std::string patch = dir.write("p.patch", patchText);
    const std::string midi = dir.write("song.mid", song);
    const std::string wav = dir.path("out.wav");
    std::string command =
        QLPATCH + " -midifile " + support::shellQuote(midi) + " -midi sines -float -o " + support::shellQuote(wav);
    for (const std::string& word : more) command += " " + support::shellQuote(word);
    command += " " + support::shellQuote(patch) + " 2>" + support::shellQuote(dir.path("err.txt"));
    const int raw = std::system(command.c_str());
    std::ifstream in(dir.path("err.txt"));
    std::stringstream err;
    err << in.rdbuf();
    Result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err.str(), {}};
    if (result.status == 0) result.wav = support::readStereoWav(wav);
    return result;
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count && i < x.size(); ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// The amplitude of the component at `hz` in x[from, from + count), Hann-windowed (Goertzel).
double amplitudeAt(const std::vector<float>& x, std::size_t from, std::size_t count, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / 44100.0;
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = from; i < from + count; ++i) {
        const double hann = 1.0 - std::cos(2.0 * std::numbers::pi * static_cast<double>(i - from) / count);
        const double s = x[i] * hann + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return 2.0 * std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2) / static_cast<double>(count);
}

double hzOf(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

TEST(QLPatchMidiFile, TempoChangesLandEachNoteOnItsBlock) {
    support::TempDir dir;
    // 480 ticks a quarter: 120 BPM, 90 from beat 2, 200 from beat 4; a note every half beat,
    // each let go well before the next. The frames are worked out here from the tempo map.
    MidiTrack tempi;
    tempi.tempo(0, 500000).tempo(960, 666667).tempo(960, 300000).end();
    MidiTrack notes;
    std::vector<std::int64_t> expected;
    int tick = 0;
    for (int i = 0; i < 12; ++i) {
        const int on = 240 * i + 7 * (i % 3);
        notes.at(static_cast<std::uint32_t>(on - tick), {0x90, 60 + i, 100});
        notes.at(60, {0x80, 60 + i, 0});
        tick = on + 60;
        double seconds = 0.0;
        const double tempos[] = {0.5, 0.666667, 0.3};  // seconds a beat from beats 0, 2 and 4
        for (int t = 0; t < on; ++t) seconds += tempos[std::min(t / 960, 2)] / 480.0;
        expected.push_back(static_cast<std::int64_t>(seconds * 44100.0));
    }
    const Result r = render(dir, SINES, midiFile(1, 480, {tempi, notes.end()}));
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::int64_t block = expected[i] / 64 * 64;
        ASSERT_LT(static_cast<std::size_t>(block + 64), r.wav.left.size());
        // Silent up to the block's start, sounding within it.
        if (block > 0) {
            EXPECT_EQ(r.wav.left[static_cast<std::size_t>(block - 1)], 0.0f) << "note " << i << " early";
        }
        bool sounds = false;
        for (std::int64_t k = block; k < block + 64; ++k)
            sounds = sounds || r.wav.left[static_cast<std::size_t>(k)] != 0.0f;
        EXPECT_TRUE(sounds) << "note " << i << " not in block " << block / 64;
    }
}

TEST(QLPatchMidiFile, AChordOfTwentyNotesInOneBlockLosesNone) {
    support::TempDir dir;
    MidiTrack chord;
    for (int i = 0; i < 20; ++i) chord.at(i == 0 ? 100 : 0, {0x90, 52 + 2 * i, 90});
    chord.at(22050, {0xB0, 123, 0});  // all notes off after half a second
    const Result r = render(dir, SINES, midiFile(0, 22050, {chord.end()}));
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 20; ++i) {
        const double at = amplitudeAt(r.wav.left, 4410, 16384, hzOf(52 + 2 * i));
        EXPECT_GT(at, 0.05) << "note " << 52 + 2 * i << " missing";
        // Between two notes of the chord there is nothing.
        EXPECT_LT(amplitudeAt(r.wav.left, 4410, 16384, hzOf(53 + 2 * i)), 0.005) << 53 + 2 * i;
    }
    EXPECT_LT(rms(r.wav.left, 22050 + 4410, 4410), 1e-4) << "all notes off ends them all";
}

TEST(QLPatchMidiFile, TheSustainPedalHoldsARelease) {
    support::TempDir dir;
    // Key down at 0, up at 0.1 s; with the pedal down from 0.05 s to 0.6 s.
    const auto song = [](bool pedal) {
        MidiTrack t;
        t.at(0, {0x90, 69, 100});
        t.at(2205, {0xB0, 64, pedal ? 127 : 0});
        t.at(2205, {0x80, 69, 0});
        t.at(22050, {0xB0, 64, 0});
        return midiFile(0, 22050, {t.end(4410)});
    };
    const Result held = render(dir, SINES, song(true));
    const Result free = render(dir, SINES, song(false));
    ASSERT_EQ(held.status, 0) << held.err;
    ASSERT_EQ(free.status, 0) << free.err;
    const double playing = rms(held.wav.left, 1000, 2048);
    EXPECT_GT(playing, 0.05);
    EXPECT_NEAR(rms(held.wav.left, 13000, 4096), playing, playing * 0.02) << "the pedal holds the note";
    EXPECT_LT(rms(free.wav.left, 13000, 4096), 1e-5) << "without it the note is over";
    EXPECT_LT(rms(held.wav.left, 26460 + 2205, 2048), 1e-5) << "lifting the pedal releases it";
}

TEST(QLPatchMidiFile, AControllerSetsItsInputBetweenMinAndMax) {
    support::TempDir dir;
    MidiTrack t;
    t.at(0, {0x90, 69, 100}).at(0, {0xB0, 7, 127}).at(11025, {0xB0, 7, 0}).at(11025, {0xB0, 7, 32});
    const Result r =
        render(dir, std::string(SINES) + "midi cc 7 level.GAIN0 0.05 0.4\n", midiFile(0, 22050, {t.end(11025)}));
    ASSERT_EQ(r.status, 0) << r.err;
    const double top = rms(r.wav.left, 4410, 4410), bottom = rms(r.wav.left, 11025 + 2205, 4410),
                 quarter = rms(r.wav.left, 22050 + 2205, 4410);
    EXPECT_NEAR(top / bottom, 0.4 / 0.05, 0.05);
    EXPECT_NEAR(quarter / bottom, (0.05 + 0.35 * 32 / 127) / 0.05, 0.05);
}

TEST(QLPatchMidiFile, TheWheelBendsTheInstrumentsVoices) {
    support::TempDir dir;
    // A4 and E5 held; the wheel all the way up (8191 of 8192: a hair below 3 semitones), then
    // half way down, then back to the middle, a quarter second each.
    MidiTrack t;
    t.at(0, {0x90, 69, 100}).at(0, {0x90, 76, 100});
    t.at(11025, {0xE0, 0x7F, 0x7F}).at(11025, {0xE0, 0x00, 0x20}).at(11025, {0xE0, 0x00, 0x40});
    const Result r = render(dir, std::string(SINES) + "midi bend sines 3\n", midiFile(0, 22050, {t.end(11025)}));
    ASSERT_EQ(r.status, 0) << r.err;
    struct Case {
        std::size_t from;
        double semitones;
    };
    for (const Case& c :
         {Case{2205, 0.0}, Case{11025 + 2205, 3.0 * 8191 / 8192}, Case{22050 + 2205, -1.5}, Case{33075 + 2205, 0.0}}) {
        for (int note : {69, 76}) {
            const double hz = 440.0 * std::pow(2.0, (note - 69 + c.semitones) / 12.0);
            EXPECT_GT(amplitudeAt(r.wav.left, c.from, 8192, hz), 0.05) << note << " bent " << c.semitones;
            EXPECT_LT(amplitudeAt(r.wav.left, c.from, 8192, hz * std::pow(2.0, 0.5 / 12)), 0.02) << note;
        }
    }
}

TEST(QLPatchMidiFile, TheRenderLastsToTheLastEventAndTheRelease) {
    support::TempDir dir;
    MidiTrack t;
    t.at(0, {0x90, 69, 100}).at(44100, {0x80, 69, 0});
    const Result whole = render(dir, SINES, midiFile(0, 22050, {t.end()}));
    ASSERT_EQ(whole.status, 0) << whole.err;
    // A second, the 5 ms release, and the 23 ms of silence that show it is over.
    EXPECT_GT(whole.wav.left.size(), 44100u + 220u);
    EXPECT_LT(whole.wav.left.size(), 44100u + 4410u);
    const Result cut = render(dir, SINES, midiFile(0, 22050, {t}), {"-seconds", "0.5"});
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.wav.left.size(), 22050u);
}

// How much of a stretch is high frequencies: the RMS of its first difference over its RMS.
double brightness(const std::vector<float>& x, std::size_t from, std::size_t count) {
    double sum = 0.0, diff = 0.0;
    for (std::size_t i = from + 1; i < from + count; ++i) {
        sum += double(x[i]) * x[i];
        diff += double(x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    }
    return std::sqrt(diff / sum);
}

TEST(QLPatchMidiFile, TheExampleSongPlaysThePad) {
    support::TempDir dir;
    const std::string examples = std::string(QL_SOURCE_DIR) + "/examples/";
    const std::string wav = dir.path("song.wav");
    const std::string err = dir.path("err.txt");
    const int raw = std::system((QLPATCH + " -midifile " + support::shellQuote(examples + "pad-song.mid") +
                                 " -midi pad -float -o " + support::shellQuote(wav) + " " +
                                 support::shellQuote(examples + "pad.patch") + " 2>" + support::shellQuote(err))
                                    .c_str());
    ASSERT_EQ(WEXITSTATUS(raw), 0);
    std::ifstream in(err);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "") << "no warning";
    const support::StereoSamples song = support::readStereoWav(wav);
    // Four bars at 80 BPM, three at 66 (the last chord is two bars), then the 1.2 s release.
    const double seconds = static_cast<double>(song.left.size()) / 44100.0;
    EXPECT_NEAR(seconds, 12.0 + 3 * 4 * 60.0 / 66 + 1.2, 0.5);
    float peak = 0.0f;
    for (float v : song.left) peak = std::max(peak, std::abs(v));
    EXPECT_LT(peak, 0.9f);
    // The first chord, A minor: A2, A3, C4 and E4 sound; B3 does not.
    for (int note : {45, 57, 60, 64}) EXPECT_GT(amplitudeAt(song.left, 44100, 16384, hzOf(note)), 0.005) << note;
    EXPECT_LT(amplitudeAt(song.left, 44100, 16384, hzOf(59)), 0.002);
    // The mod wheel, up by the fourth bar, makes it brighter than the first.
    EXPECT_GT(brightness(song.left, 9 * 44100 + 22050, 22050), 1.5 * brightness(song.left, 22050, 22050));
}

TEST(QLPatchMidiFile, BrokenSongsAndCommandLinesAreRefused) {
    support::TempDir dir;
    const Result broken = render(dir, SINES, midiFile(0, 96, {MidiTrack().at(0, {0x90, 60})}));
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, dir.path("song.mid") + ": byte 25: expected a data byte, but the file ends here\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.wav")));
    const Result noTarget =
        render(dir, "module level StereoMixer 1\nconnect level.OUT dac.IN\n", midiFile(0, 96, {MidiTrack().end()}));
    EXPECT_EQ(noTarget.status, 1);
    EXPECT_EQ(noTarget.err, dir.path("p.patch") + ": no instance named 'sines' to play from MIDI\n");
    const std::string patch = dir.write("q.patch", SINES);
    const int alone =
        std::system((QLPATCH + " -midifile x.mid " + support::shellQuote(patch) + " 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(alone), 1);
}

}  // namespace
