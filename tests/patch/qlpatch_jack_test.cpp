// qlpatch in a studio, run as built against a real JACK server of the test's own: a real client
// sends MIDI notes to qlpatch -play -jack -midi and another records what it plays, which must be
// the offline -midifile render of the same notes sample for sample, each note on its block; and
// a missing server, one at 48000 Hz and one killed while playing each end the run with a message
// and status 1.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "patch/midifile.h"
#include "support/childprocess.h"
#include "support/floatwav.h"
#include "support/jackrig.h"
#include "support/jackserver.h"
#include "support/midifilebuilder.h"
#include "support/tempdir.h"

namespace {

const std::string QLPATCH = std::string(QL_BINARY_DIR) + "/qlpatch";

// qlpatch in the background, a client of `server`.
support::ChildProcess startQLPatch(const support::TempDir& dir, const std::string& server,
                                   const std::vector<std::string>& args) {
    return support::ChildProcess({.program = QLPATCH,
                                  .args = args,
                                  .env = {{"JACK_DEFAULT_SERVER", server}},
                                  .out = dir.path("stdout.txt"),
                                  .err = dir.path("stderr.txt")});
}

int runOffline(const std::vector<std::string>& args) {
    std::string command = QLPATCH;
    for (const std::string& a : args) command += " '" + a + "'";
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The one-note-at-a-time TestSynth at a fifth of its level, played by MIDI.
const char* const SYNTH_PATCH =
    "module synth TestSynth\n"
    "module level StereoMixer 1\n"
    "connect synth.OUT level.CH0\n"
    "const level.GAIN0 0.2\n"
    "connect level.OUT dac.IN\n";

// The period of the strongest repetition of x[from, from + 4096) between 20 and 1000 frames.
double periodFrames(const std::vector<float>& x, std::size_t from) {
    double best = -1.0;
    int bestLag = 0;
    for (int lag = 20; lag <= 1000; ++lag) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + 4096; ++i) sum += static_cast<double>(x[i]) * x[i + lag];
        if (sum > best) best = sum, bestLag = lag;
    }
    return bestLag;
}

struct Note {
    std::int64_t frame;  // after the sender's start
    int note;
    int velocity;  // 0: note off
};

// C4, E4 and G4 one after the other, each on its own block boundary offset; a note on of
// velocity 0 ends the last.
const std::vector<Note> MELODY = {
    {1000, 60, 100}, {12000, 60, 0}, {12037, 64, 90}, {30000, 64, 0}, {30010, 67, 50}, {50000, 67, 0},
};

TEST(QLPatchJack, MidiNotesPlayOnTheirBlocksAndEqualTheMidiFileRender) {
    support::JackServer server("qlpatch-midi");
    support::TempDir dir;
    const std::string patch = dir.write("synth.patch", SYNTH_PATCH);
    auto run = startQLPatch(dir, server.name(),
                            {"-play", "-jack", "-no-connect", "-jack-name", "engine", "-midi", "synth", patch});
    support::JackRig sender(server.name(), "sender");
    support::JackRig recorder(server.name(), "recorder");
    ASSERT_TRUE(sender.waitForPort("engine:midi_in")) << run.err();
    ASSERT_TRUE(recorder.waitForPort("engine:right")) << run.err();
    ASSERT_TRUE(sender.connect(sender.port("midi_out"), "engine:midi_in"));
    ASSERT_TRUE(recorder.connect("engine:left", recorder.port("in_left")));
    ASSERT_TRUE(recorder.connect("engine:right", recorder.port("in_right")));
    recorder.record();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<support::JackRig::MidiEvent> events;
    for (const Note& n : MELODY) {
        events.push_back({n.frame, {0x90, static_cast<std::uint8_t>(n.note), static_cast<std::uint8_t>(n.velocity)}});
    }
    const std::int64_t start = sender.send(events);
    const std::int64_t recordStart = recorder.recordStart();
    ASSERT_TRUE(recorder.waitForRecording(static_cast<std::size_t>(start - recordStart + 60000)));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 0) << run.err();
    EXPECT_NE(run.out().find("through JACK server \"" + server.name() + "\" as engine; period 64 frames = 1.45 ms"),
              std::string::npos)
        << run.out();
    EXPECT_NE(run.out().find(" xruns\n"), std::string::npos) << run.out();

    // The same notes in a MIDI file whose tick is a frame, from a block boundary of the engine's
    // (the server's clock at a 64-frame period is one) two blocks before the first note.
    const std::int64_t songStart = (start + MELODY[0].frame) / 64 * 64 - 128;
    support::MidiTrack track;
    std::int64_t at = songStart;
    for (const Note& n : MELODY) {
        track.at(static_cast<std::uint32_t>(start + n.frame - at), {0x90, n.note, n.velocity});
        at = start + n.frame;
    }
    const std::string song = dir.write("song.mid", support::midiFile(0, 22050, {track.end()}));
    const std::string wav = dir.path("song.wav");
    ASSERT_EQ(runOffline({"-midifile", song, "-midi", "synth", "-float", "-o", wav, patch}), 0);
    const support::StereoSamples offline = support::readStereoWav(wav);
    const std::vector<float> live = recorder.left();
    const std::vector<float> liveRight = recorder.right();

    // Live frame k is the server's frame recordStart + k, offline frame j its songStart + j.
    const std::int64_t shift = recordStart - songStart;
    ASSERT_LT(shift, 0);
    ASSERT_GT(offline.left.size(), static_cast<std::size_t>(start + 50000 - songStart));
    std::size_t compared = 0, differ = 0;
    for (std::size_t k = static_cast<std::size_t>(-shift); k < live.size(); ++k) {
        const std::size_t j = k + shift;
        if (j >= offline.left.size()) break;
        ++compared;
        if (live[k] != offline.left[j] || liveRight[k] != offline.right[j]) {
            if (differ++ == 0) ADD_FAILURE() << "first difference at offline frame " << j;
        }
    }
    EXPECT_EQ(differ, 0u) << "of " << compared;
    EXPECT_GT(compared, 50000u);
    // Heard from the block holding each note on (the first never before), at the note's pitch.
    for (const Note& n : MELODY) {
        if (n.velocity == 0) continue;
        const std::int64_t block = (start + n.frame - songStart) / 64 * 64;
        if (n.frame == MELODY[0].frame) {
            EXPECT_EQ(offline.left[static_cast<std::size_t>(block - 1)], 0.0f);
        }
        bool sounds = false;
        for (std::int64_t i = block; i < block + 64; ++i)
            sounds = sounds || offline.left[static_cast<std::size_t>(i)] != 0.0f;
        EXPECT_TRUE(sounds) << n.note;
        const double hz = 44100.0 / periodFrames(offline.left, static_cast<std::size_t>(block + 2000));
        const double expected = 440.0 * std::pow(2.0, (n.note - 69) / 12.0);
        EXPECT_NEAR(hz / expected, 1.0, 0.03) << "note " << n.note << ": " << hz << " Hz";
    }
}

// A take of the example pad, whose LFO runs from the start whether or not a note plays: the MIDI
// recorded with -midi-record, rendered offline, is what JACK played, every sample, a chord wider
// than a block, the pedal's releases and the wheels included.
TEST(QLPatchJack, ARecordedTakeRendersAsItPlayed) {
    support::JackServer server("qlpatch-take");
    support::TempDir dir;
    const std::string examples = std::string(QL_SOURCE_DIR) + "/examples/";
    const std::string take = dir.path("take.mid");
    auto run =
        startQLPatch(dir, server.name(),
                     {"-play", "-jack", "-no-connect", "-midi", "pad", "-midi-record", take, examples + "pad.patch"});
    support::JackRig sender(server.name(), "sender");
    support::JackRig recorder(server.name(), "recorder");
    ASSERT_TRUE(sender.waitForPort("qlpatch:midi_in")) << run.err();
    ASSERT_TRUE(recorder.waitForPort("qlpatch:right")) << run.err();
    ASSERT_TRUE(sender.connect(sender.port("midi_out"), "qlpatch:midi_in"));
    ASSERT_TRUE(recorder.connect("qlpatch:left", recorder.port("in_left")));
    ASSERT_TRUE(recorder.connect("qlpatch:right", recorder.port("in_right")));
    recorder.record();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<support::JackRig::MidiEvent> events;
    for (int i = 0; i < 18; ++i) events.push_back({500, {0x90, static_cast<std::uint8_t>(48 + i), 80}});
    events.push_back({2000, {0xB0, 1, 127}});      // the mod wheel opens the filter
    events.push_back({9000, {0xE0, 0x00, 0x60}});  // half a bend up
    events.push_back({9001, {0xB0, 64, 127}});     // the pedal holds what is let go
    for (int i = 0; i < 18; ++i) events.push_back({12000, {0x80, static_cast<std::uint8_t>(48 + i), 0}});
    events.push_back({30000, {0xB0, 64, 0}});
    const std::int64_t start = sender.send(events);
    ASSERT_TRUE(recorder.waitForRecording(static_cast<std::size_t>(start - recorder.recordStart() + 100000)));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 0) << run.err();
    EXPECT_NE(run.out().find("qlpatch: 40 MIDI messages played, in " + take), std::string::npos) << run.out();

    const std::string wav = dir.path("take.wav");
    ASSERT_EQ(runOffline({"-midifile", take, "-midi", "pad", "-float", "-o", wav, examples + "pad.patch"}), 0);
    const support::StereoSamples offline = support::readStereoWav(wav);
    const std::vector<float> live = recorder.left();
    // Silence before the chord in both: the first sound aligns them.
    std::size_t k0 = 0, j0 = 0;
    while (k0 < live.size() && live[k0] == 0.0f) ++k0;
    while (j0 < offline.left.size() && offline.left[j0] == 0.0f) ++j0;
    ASSERT_LT(k0, live.size());
    ASSERT_LT(j0, offline.left.size());
    std::size_t compared = 0, differ = 0;
    for (std::size_t k = k0; k < live.size() && k - k0 + j0 < offline.left.size(); ++k, ++compared) {
        if (live[k] != offline.left[k - k0 + j0] && differ++ == 0) ADD_FAILURE() << "first difference " << k - k0;
    }
    EXPECT_EQ(differ, 0u) << "of " << compared;
    EXPECT_GT(compared, 60000u);
    // The take holds the chord on the block it came for, whole and in order: the three notes
    // beyond the fifteen a block takes waited for the next block live, and wait again when the
    // take is played (the samples above are the same).
    const patch::MidiFile played(take);
    ASSERT_EQ(played.events().size(), 40u);
    const std::int64_t first = played.events()[0].frame;
    EXPECT_EQ(first % 64, 0);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(played.events()[static_cast<std::size_t>(i)].frame, first) << "note " << i;
        EXPECT_EQ(played.events()[static_cast<std::size_t>(i)].message.data1, 48 + i);
    }
}

TEST(QLPatchJack, NoServerIsAMessage) {
    support::TempDir dir;
    const std::string patch = dir.write("synth.patch", SYNTH_PATCH);
    const std::string name = "qltest-missing-" + std::to_string(getpid());
    auto run = startQLPatch(dir, name, {"-play", "-jack", "-midi", "synth", patch});
    EXPECT_EQ(run.wait(), 1);
    EXPECT_EQ(run.err(),
              "qlpatch: no JACK server \"" + name + "\" is running (start one, e.g. jackd -d alsa -r 44100)\n");
}

TEST(QLPatchJack, AServerAt48000HzIsAMessage) {
    support::JackServer server("qlpatch-rate", {.rate = 48000});
    support::TempDir dir;
    const std::string patch = dir.write("synth.patch", SYNTH_PATCH);
    auto run = startQLPatch(dir, server.name(), {"-play", "-jack", "-midi", "synth", patch});
    EXPECT_EQ(run.wait(), 1);
    EXPECT_EQ(run.err(),
              "qlpatch: JACK server \"" + server.name() +
                  "\" runs at 48000 Hz; the engine plays at 44100 Hz only (start the server with -r 44100)\n");
}

TEST(QLPatchJack, AServerKilledWhilePlayingEndsTheRun) {
    support::JackServer server("qlpatch-killed");
    support::TempDir dir;
    const std::string patch = dir.write("synth.patch", SYNTH_PATCH);
    auto run = startQLPatch(dir, server.name(), {"-play", "-jack", "-midi", "synth", patch});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run.out().find("   xruns 0") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server.kill();
    EXPECT_EQ(run.wait(), 1) << run.out();
    EXPECT_NE(run.err().find("qlpatch: the JACK server \"" + server.name() + "\" has gone away; stopped at "),
              std::string::npos)
        << run.err();
}

}  // namespace
