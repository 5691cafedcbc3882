// qlpatch -play as a user runs it, through SDL's disk audio driver: what reaches the "device" file
// is compared with the offline render of the same patch, a patch rewritten while it plays must
// be heard from the swap on without a click, a broken edit must leave the sound alone, and the
// signals that end a run must end it cleanly.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/childprocess.h"
#include "support/oggfixture.h"
#include "support/xdisplay.h"
#include "support/tempdir.h"

namespace {

using Samples = std::vector<std::int16_t>;

const std::string QLPATCH = std::string(QL_BINARY_DIR) + "/qlpatch";

using support::readText;

void writeText(const std::string& path, const std::string& text) {
    // Written beside and renamed into place, as editors save: the watcher never reads half a file.
    std::ofstream(path + ".new") << text;
    std::filesystem::rename(path + ".new", path);
}

// qlpatch running in the background with the disk audio driver writing to `device`.
class LiveRun {
public:
    LiveRun(const support::TempDir& dir, const std::vector<std::string>& args, const std::string& driver = "disk",
            const std::string& delayMs = "23")
        : device_(dir.path("device.raw")),
          process_(
              {.program = QLPATCH,
               .args = args,
               .env = {{"SDL_AUDIODRIVER", driver}, {"SDL_DISKAUDIOFILE", device_}, {"SDL_DISKAUDIODELAY", delayMs}},
               .out = dir.path("stdout.txt"),
               .err = dir.path("stderr.txt")}) {}

    // Waits until the standard output holds `text`; false after 30 s or if the run ended first.
    bool waitForOutput(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (out().find(text) != std::string::npos) return true;
            if (process_.ended()) return out().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void signal(int number) { process_.signal(number); }
    pid_t pid() const { return process_.pid(); }

    // The exit status, or -1 if it does not end within 60 s (then it is killed).
    int wait() { return process_.wait(std::chrono::seconds(60)); }

    std::string out() const { return process_.out(); }
    std::string err() const { return process_.err(); }
    Samples device() const { return support::samplesFromLE16(support::readBytes(device_)); }

private:
    std::string device_;
    support::ChildProcess process_;
};

// The interleaved 16-bit samples of a WAV file's data chunk.
Samples wavSamples(const std::string& path) {
    const auto bytes = support::readBytes(path);
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | bytes[at + 7] << 24;
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            return support::samplesFromLE16({bytes.begin() + at + 8, bytes.begin() + at + 8 + size});
        }
        at += 8 + size + (size & 1);
    }
    ADD_FAILURE() << path << " has no data chunk";
    return {};
}

Samples renderOffline(const support::TempDir& dir, const std::string& patch, const std::string& seconds) {
    const std::string wav = dir.path("offline.wav");
    support::run(support::shellQuote(QLPATCH) + " -seconds " + seconds + " -o " + support::shellQuote(wav) + " " +
                 support::shellQuote(patch));
    return wavSamples(wav);
}

// The frames of silence the device wrote before the patch's first (the buffers it filled while
// paused): the whole number of blocks from which `device` follows `expected`, within one step.
std::size_t leadOf(const Samples& device, const Samples& expected) {
    const std::size_t probe = std::min<std::size_t>(expected.size(), 8192);
    for (std::size_t lead = 0; 2 * lead + probe <= device.size(); lead += 64) {
        bool same = true;
        for (std::size_t i = 0; i < probe && same; ++i) same = std::abs(device[2 * lead + i] - expected[i]) <= 1;
        if (same) return lead;
    }
    ADD_FAILURE() << "the device never plays the offline render's start";
    return 0;
}

Samples leftOf(const Samples& interleaved, std::size_t from, std::size_t to) {
    Samples left;
    for (std::size_t i = from; i < to && 2 * i < interleaved.size(); ++i) left.push_back(interleaved[2 * i]);
    return left;
}

// Frequency from the rising zero crossings.
double frequency(const Samples& x) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double at = double(i - 1) + x[i - 1] / double(x[i - 1] - x[i]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0.0;
}

double rms(const Samples& x) {
    double sum = 0.0;
    for (const std::int16_t v : x) sum += double(v) * v;
    return std::sqrt(sum / double(x.size())) / 32768.0;
}

int largestStep(const Samples& x) {
    int largest = 0;
    for (std::size_t i = 1; i < x.size(); ++i) largest = std::max(largest, std::abs(x[i] - x[i - 1]));
    return largest;
}

const char* const TONE =
    "module s Sine\n"
    "module d Doubler\n"
    "connect s.OUT d.IN\n"
    "connect d.OUT dac.IN\n"
    "const s.FREQ 440\n"
    "const s.GAIN 0.5\n";

// Messages, a pattern played again, a glide: the score runs on the audio thread block by block
// as the offline render runs it, at the default buffer and at a small one.
TEST(QLPatchPlay, DeliversTheOfflineRenderToTheDevice) {
    support::TempDir dir;
    const std::string patch = dir.path("score.patch");
    std::ofstream(patch) << "tempo 120\n"
                            "module s Sine\n"
                            "module e HQEnvelope\n"
                            "const e.ATT 5\n"
                            "const e.DEC 100\n"
                            "const e.SUS 0.3\n"
                            "const e.REL 150\n"
                            "connect e.OUT s.GAIN\n"
                            "module d Doubler\n"
                            "connect s.OUT d.IN\n"
                            "connect d.OUT dac.IN\n"
                            "pattern p 1b\n"
                            "  at 0 e.CMD start\n"
                            "  at 0 s.FREQ value A4\n"
                            "  at 0.5b e.CMD release\n"
                            "end\n"
                            "play p 0b 3b transpose 2\n"
                            "at 3.25b s.FREQ ramp E5 1b\n"
                            "at 3.25b e.CMD start\n"
                            "seconds 2.2\n";
    const Samples expected = renderOffline(dir, patch, "2.2");
    ASSERT_EQ(expected.size(), 2u * 97020);
    for (const auto& [buffer, delay] : {std::pair{"1024", "23"}, std::pair{"256", "5"}}) {
        SCOPED_TRACE(std::string("buffer ") + buffer);
        LiveRun run(dir, {"-play", "-buffer", buffer, patch}, "disk", delay);
        ASSERT_EQ(run.wait(), 0) << run.err();
        EXPECT_NE(run.out().find("stopped at 2.20 s"), std::string::npos) << run.out();
        EXPECT_NE(run.out().find("buffer underruns"), std::string::npos) << run.out();
        const Samples device = run.device();
        const std::size_t lead = leadOf(device, expected);
        ASSERT_GE(device.size(), 2 * lead + expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_LE(std::abs(device[2 * lead + i] - expected[i]), 1) << "sample " << i;
        }
        // Then a fade of 512 frames to silence, no cut.
        const Samples tail = leftOf(device, lead + 97020 - 1, lead + 97020 + 1024);
        EXPECT_EQ(tail.back(), 0);
        EXPECT_LE(largestStep(tail), largestStep(leftOf(expected, 80000, 97020)));
    }
}

// A tone at 440 Hz is rewritten to 660 Hz while it plays: from the swap on the new patch plays
// at the current time (its value line from before now holds, its message from before now is
// not replayed), with no step at the swap larger than the tones' own; then a broken edit is
// reported with its line and the 660 Hz tone plays on to the end.
TEST(QLPatchPlay, WatchSwapsInAnEditedPatchAndKeepsItThroughABrokenEdit) {
    support::TempDir dir;
    const std::string patch = dir.path("live.patch");
    writeText(patch, TONE);
    const Samples start = renderOffline(dir, patch, "0.5");
    LiveRun run(dir, {"-play", "-watch", "-seconds", "3.5", patch});
    ASSERT_TRUE(run.waitForOutput(" 1.0 s")) << run.out() << run.err();
    const std::string edited = std::string(TONE) +
                               "module t Sine\n"  // a 1000 Hz tone, sounding only if its start were replayed
                               "module e HQEnvelope\n"
                               "const e.SUS 1\n"
                               "connect e.OUT t.GAIN\n"
                               "const t.FREQ 1000\n"
                               "module m Mixer 2\n"
                               "connect s.OUT m.CH0\n"
                               "connect t.OUT m.CH1\n"
                               "connect m.OUT d.IN\n"
                               "at 0.2 s.FREQ value 660\n"
                               "at 0.2 e.CMD start\n";
    writeText(patch, edited);
    ASSERT_TRUE(run.waitForOutput("read again, playing from ")) << run.out() << run.err();
    writeText(patch, edited + "at 0.5 s.FREQ value\n");
    ASSERT_EQ(run.wait(), 0) << run.err();

    const std::string out = run.out();
    const std::size_t at = out.find("read again, playing from ");
    EXPECT_EQ(out.find("read again", at + 1), std::string::npos) << "the broken edit was played:\n" << out;
    const double swapSeconds = std::atof(out.c_str() + at + std::strlen("read again, playing from "));
    EXPECT_NE(run.err().find(patch + ":18: usage: at TIME INSTANCE.INPUT value VALUE (the previous patch plays on)"),
              std::string::npos)
        << run.err();

    const Samples device = run.device();
    const std::size_t swap = leadOf(device, start) + static_cast<std::size_t>(std::lround(swapSeconds * 44100.0));
    const std::size_t end = swap + static_cast<std::size_t>((3.5 - swapSeconds) * 44100.0);
    const Samples before = leftOf(device, swap - 8192, swap);
    const Samples after = leftOf(device, swap + 512, end);
    EXPECT_NEAR(frequency(before), 440.0, 0.5);
    // The new patch alone from the end of the crossfade, 8 blocks after the swap, to the end.
    EXPECT_NEAR(frequency(after), 660.0, 0.5);
    EXPECT_NEAR(rms(after), 0.5 / std::sqrt(2.0), 0.005);
    const int own = std::max(largestStep(before), largestStep(after));
    EXPECT_LE(largestStep(leftOf(device, swap - 64, swap + 512 + 64)), own * 21 / 20);
}

// Without a duration it plays until a signal, which ends it with status 0 after a fade to
// silence, the audio thread stopped and the count of underruns printed.
TEST(QLPatchPlay, InterruptAndTerminateEndTheRunCleanly) {
    for (const int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(number == SIGINT ? "SIGINT" : "SIGTERM");
        support::TempDir dir;
        const std::string patch = dir.path("endless.patch");
        std::ofstream(patch) << TONE;
        LiveRun run(dir, {"-play", patch});
        ASSERT_TRUE(run.waitForOutput(" 0.0 s")) << run.out() << run.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        run.signal(number);
        ASSERT_EQ(run.wait(), 0) << run.err();
        EXPECT_NE(run.out().find("buffer underruns\n"), std::string::npos) << run.out();
        const Samples device = run.device();
        ASSERT_GT(device.size(), 2u * 44100 / 4);
        const Samples left = leftOf(device, 0, device.size() / 2);
        EXPECT_EQ(left.back(), 0);
        EXPECT_LE(largestStep(left), 1030);  // 440 Hz at half scale: 0.5 * 2 pi * 440 / 44100 * 32767
    }
}

// The stretches of sound in `left` (20 ms windows above a floor), as [start, end) frames.
std::vector<std::pair<std::size_t, std::size_t>> soundingStretches(const Samples& left) {
    constexpr std::size_t WINDOW = 882;
    std::vector<std::pair<std::size_t, std::size_t>> stretches;
    for (std::size_t at = 0; at + WINDOW <= left.size(); at += WINDOW) {
        const bool sounding = rms(Samples(left.begin() + at, left.begin() + at + WINDOW)) > 0.01;
        if (sounding && (stretches.empty() || stretches.back().second != at)) stretches.push_back({at, at});
        if (sounding) stretches.back().second = at + WINDOW;
    }
    return stretches;
}

// The period in frames with the strongest autocorrelation between 40 and 400 frames.
int period(const Samples& x) {
    int best = 0;
    double strongest = -1.0;
    for (int lag = 40; lag <= 400; ++lag) {
        double sum = 0.0;
        for (std::size_t i = 0; i + lag < x.size(); ++i) sum += double(x[i]) * x[i + lag];
        if (sum > strongest) strongest = sum, best = lag;
    }
    return best;
}

// The example synth played from the window: a (C4) held with the keyboard's repeat, then x
// (an octave up) and a again (C5), then Escape. Each press sounds as long as the key is held (the
// repeats neither end nor add a note), at its pitch, and Escape ends the run.
TEST(QLPatchPlay, KeysPlayTheSynthLikeAPiano) {
    support::XDisplay x;
    ASSERT_TRUE(x) << "needs an X server (run under xvfb-run)";
    support::TempDir dir;
    const std::string patch = dir.path("keys.patch");
    std::ofstream(patch) << "module synth TestSynth\n"
                            "module level StereoMixer 1\n"
                            "connect synth.OUT level.CH0\n"
                            "const level.GAIN0 0.2\n"
                            "connect level.OUT dac.IN\n";
    LiveRun run(dir, {"-play", "-keys", "synth", patch});
    const auto window =
        x.findWindow("qlpatch keys: synth", run.pid(), std::chrono::seconds(30), support::XDisplay::Caption::Start);
    ASSERT_TRUE(window) << run.out() << run.err();
    EXPECT_EQ(x.caption(*window), "qlpatch keys: synth, a = C4 (z and x: octave down and up)");
    const auto hold = [&](KeySym key, int repeats) {
        x.sendKey(*window, key, true);
        for (int i = 0; i < repeats; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            x.sendKey(*window, key, true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        x.sendKey(*window, key, false);
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    hold(XK_a, 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    hold(XK_x, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(x.caption(*window), "qlpatch keys: synth, a = C5 (z and x: octave down and up)");
    hold(XK_a, 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.sendKey(*window, XK_Escape, true);
    ASSERT_EQ(run.wait(), 0) << run.err();

    const Samples device = run.device();
    const Samples left = leftOf(device, 0, device.size() / 2);
    const auto notes = soundingStretches(left);
    ASSERT_EQ(notes.size(), 2u) << "the presses as sounding stretches";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "C4" : "C5");
        const auto [start, end] = notes[i];
        // Held for 0.5 s of wall time; the device keeps real time only roughly on a loaded
        // machine, so only a note cut short by the repeats is a fault here.
        EXPECT_GE(double(end - start) / 44100.0, 0.2);
        const Samples held(left.begin() + start + 2205, left.begin() + end - 2205);
        // The chorus spreads each note over 2^(0.0005 c), c = 0..62, upwards: its centre is c = 31.
        EXPECT_NEAR(period(held), 44100.0 / ((i == 0 ? 261.63 : 523.25) * std::exp2(0.0005 * 31)), 1.0);
    }
}

TEST(QLPatchPlay, RefusesBadOptionsFaultyPatchesAndAMissingDevice) {
    support::TempDir dir;
    const std::string patch = dir.path("tone.patch");
    std::ofstream(patch) << TONE;
    const std::string broken = dir.path("broken.patch");
    std::ofstream(broken) << TONE << "connect s.OUT nowhere.IN\n";
    struct Case {
        std::vector<std::string> args;
        const char* driver;
        std::string message;
    };
    const Case cases[] = {
        {{"-play", broken}, "dummy", broken + ":7: no instance named 'nowhere'\n"},
        {{"-play", "-keys", "synth", patch}, "dummy", patch + ": no instance named 'synth' to play from the keys\n"},
        {{"-play", "-keys", "s", patch}, "dummy", patch + ": 's' has no message input to play from the keys\n"},
        {{"-play", patch}, "no-such-driver", "qlpatch: no sound device: Unable to open audio : "},
        {{"-watch", patch}, "dummy", "qlpatch: -watch, -keys and -buffer go with -play\n"},
        {{"-play", "-buffer", "1000", patch}, "dummy", "qlpatch: -buffer 1000: expected a multiple of 64"},
        {{"-play", "-o", dir.path("x.wav"), patch}, "dummy", "qlpatch: -play writes no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        LiveRun run(dir, c.args, c.driver);
        EXPECT_EQ(run.wait(), 1);
        EXPECT_EQ(run.err().rfind(c.message, 0), 0u) << run.err();
    }
}

// qlpatch leaves the live player to qlpatch-play beside it: a copy of qlpatch on its own says so.
TEST(QLPatchPlay, SaysWhenThePlayerBesideItIsMissing) {
    support::TempDir dir;
    const std::string patch = dir.path("tone.patch");
    std::ofstream(patch) << TONE;
    const std::string alone = dir.path("qlpatch");
    std::filesystem::copy_file(QLPATCH, alone);
    std::filesystem::permissions(alone, std::filesystem::perms::owner_all);
    const int status = std::system((support::shellQuote(alone) + " -play " + support::shellQuote(patch) + " 2> " +
                                    support::shellQuote(dir.path("err.txt")))
                                       .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readText(dir.path("err.txt")), "qlpatch: -play runs " + dir.path("qlpatch-play") +
                                                 ", which could not start: No such file or directory\n");
}

}  // namespace

namespace {

// The RMS of each 10 ms window of x.
std::vector<double> windowLevels(const Samples& x) {
    std::vector<double> levels;
    for (std::size_t at = 0; at + 441 <= x.size(); at += 441)
        levels.push_back(rms(Samples(x.begin() + at, x.begin() + at + 441)));
    return levels;
}

// Where the swap of the run's first edit is heard in its device, in frames.
std::size_t swapFrame(const LiveRun& run, const Samples& start) {
    const std::string out = run.out();
    const std::size_t at = out.find("read again, playing from ");
    EXPECT_NE(at, std::string::npos) << out;
    if (at == std::string::npos) return 0;
    const double seconds = std::atof(out.c_str() + at + std::strlen("read again, playing from "));
    return leadOf(run.device(), start) + static_cast<std::size_t>(std::lround(seconds * 44100.0));
}

}  // namespace

// An edit that does not touch the instrument keeps its sounding voice: the held note goes on
// through the save without a gap, never a 10 ms window below half its level.
TEST(QLPatchPlay, WatchKeepsAHeldNoteThroughAnUnrelatedEdit) {
    support::TempDir dir;
    const std::string patch = dir.path("held.patch");
    const std::string text =
        "instrument pad 4\n"
        "  module osc Sine\n"
        "  connect voice.FREQ osc.FREQ\n"
        "  module env HQEnvelope\n"
        "  const env.ATT 5\n"
        "  const env.SUS 1\n"
        "  const env.TAU 4410\n"
        "  connect voice.CMD env.CMD\n"
        "  module amp Mixer 1\n"
        "  connect osc.OUT amp.CH0\n"
        "  connect env.OUT amp.GAIN0\n"
        "  connect amp.OUT voice.OUT\n"
        "end\n"
        "module level StereoMixer 1\n"
        "connect pad.OUT level.CH0\n"
        "const level.GAIN0 0.5\n"
        "connect level.OUT dac.IN\n"
        "at 0 pad.CMD noteon A4 100\n";
    writeText(patch, text);
    const Samples start = renderOffline(dir, patch, "0.5");
    LiveRun run(dir, {"-play", "-watch", "-seconds", "3", patch});
    ASSERT_TRUE(run.waitForOutput(" 1.0 s")) << run.out() << run.err();
    writeText(patch, text + "module other Sine\nconst other.FREQ 300\nconst level.GAIN0 0.5\n");
    ASSERT_TRUE(run.waitForOutput("read again, playing from ")) << run.out() << run.err();
    ASSERT_EQ(run.wait(), 0) << run.err();
    EXPECT_NE(run.out().find("; 2 of 3 instances kept as they were"), std::string::npos) << run.out();

    const Samples device = run.device();
    const std::size_t swap = swapFrame(run, start);
    const Samples left = leftOf(device, swap - 22050, swap + 22050);
    const double level = rms(Samples(left.begin(), left.begin() + 11025));
    EXPECT_NEAR(level, 0.5 / std::sqrt(2.0), 0.01);
    const std::vector<double> windows = windowLevels(left);
    for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_GE(windows[i], 0.5 * level) << "a gap at " << (double(i) * 0.01 - 0.5) << " s from the swap";
    EXPECT_NEAR(frequency(leftOf(device, swap + 512, swap + 22050)), 440.0, 0.5) << "the same note";
}

// A filter changed in the file is built anew and faded in where the kept module after it reads
// it: its fresh start is not heard as a click.
TEST(QLPatchPlay, WatchSwitchesAChangedFilterWithoutAClick) {
    support::TempDir dir;
    const std::string patch = dir.path("filter.patch");
    const std::string head =
        "module s Sine\n"
        "const s.FREQ 440\n"
        "const s.GAIN 0.5\n";
    const std::string tail =
        "const f.Q 0.707\n"
        "connect s.OUT f.IN\n"
        "module d Doubler\n"
        "connect f.OUT d.IN\n"
        "connect d.OUT dac.IN\n";
    writeText(patch, head + "module f LP12\nconst f.CUTOFF 5000\n" + tail);
    const Samples start = renderOffline(dir, patch, "0.5");
    LiveRun run(dir, {"-play", "-watch", "-seconds", "3", patch});
    ASSERT_TRUE(run.waitForOutput(" 1.0 s")) << run.out() << run.err();
    writeText(patch, head + "module f BP12\nconst f.CUTOFF 440\n" + tail);
    ASSERT_TRUE(run.waitForOutput("read again, playing from ")) << run.out() << run.err();
    ASSERT_EQ(run.wait(), 0) << run.err();
    EXPECT_NE(run.out().find("; 2 of 3 instances kept as they were"), std::string::npos) << run.out();

    const Samples device = run.device();
    const std::size_t swap = swapFrame(run, start);
    const Samples before = leftOf(device, swap - 8192, swap);
    const Samples after = leftOf(device, swap + 1024, swap + 22050);
    EXPECT_NEAR(frequency(after), 440.0, 0.5);
    EXPECT_GT(rms(after), 0.15) << "the band-pass passes the tone";
    const int own = std::max(largestStep(before), largestStep(after));
    EXPECT_LE(largestStep(leftOf(device, swap - 64, swap + 1024)), own * 21 / 20) << "a click at the swap";
}

namespace {

// The amplitude of the sine at `hz` in x, through a Hann window, in full scales.
double amplitudeAt(const Samples& x, double hz) {
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(x.size()));
        re += w * x[i] * std::cos(2.0 * M_PI * hz * double(i) / 44100.0);
        im += w * x[i] * std::sin(2.0 * M_PI * hz * double(i) / 44100.0);
        windowSum += w;
    }
    return 2.0 * std::hypot(re, im) / windowSum / 32768.0;
}

}  // namespace

// Three keys held on an instrument sound three notes at once.
TEST(QLPatchPlay, KeysPlayChordsOnAnInstrument) {
    support::XDisplay x;
    ASSERT_TRUE(x) << "needs an X server (run under xvfb-run)";
    support::TempDir dir;
    const std::string patch = dir.path("chord.patch");
    std::ofstream(patch) << "instrument pad 8\n"
                            "  module osc Sine\n"
                            "  connect voice.FREQ osc.FREQ\n"
                            "  connect voice.GATE osc.GAIN\n"
                            "  connect osc.OUT voice.OUT\n"
                            "end\n"
                            "module level StereoMixer 1\n"
                            "connect pad.OUT level.CH0\n"
                            "const level.GAIN0 0.25\n"
                            "connect level.OUT dac.IN\n";
    LiveRun run(dir, {"-play", "-keys", "pad", patch});
    const auto window =
        x.findWindow("qlpatch keys: pad", run.pid(), std::chrono::seconds(30), support::XDisplay::Caption::Start);
    ASSERT_TRUE(window) << run.out() << run.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const KeySym key : {XK_a, XK_d, XK_g}) x.sendKey(*window, key, true);  // C4, E4, G4
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    for (const KeySym key : {XK_a, XK_d, XK_g}) x.sendKey(*window, key, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.sendKey(*window, XK_Escape, true);
    ASSERT_EQ(run.wait(), 0) << run.err();

    const Samples device = run.device();
    const Samples left = leftOf(device, 0, device.size() / 2);
    const auto notes = soundingStretches(left);
    ASSERT_EQ(notes.size(), 1u) << "the chord as one sounding stretch";
    const auto [start, end] = notes[0];
    ASSERT_GT(end - start, 8820u);
    const Samples held(left.begin() + start + 2205, left.begin() + end - 2205);
    const double between = amplitudeAt(held, 293.66);  // D4, no key
    for (const double hz : {261.63, 329.63, 392.0}) {
        EXPECT_NEAR(amplitudeAt(held, hz), 0.25, 0.02) << hz << " Hz";
        EXPECT_LT(between, 0.02 * 0.25);
    }
}

// An echo's delay line is kept through an edit that does not touch it: every echo after the save
// is the one before it times the feedback, as without the save.
TEST(QLPatchPlay, WatchKeepsAnEchosTailThroughAnUnrelatedEdit) {
    support::TempDir dir;
    const std::string patch = dir.path("echo.patch");
    const std::string text =
        "module s Sine\n"
        "const s.FREQ 440\n"
        "module e HQEnvelope\n"
        "const e.ATT 2\n"
        "const e.SUS 1\n"
        "const e.REL 5\n"
        "const e.TAU 100\n"
        "connect e.OUT s.GAIN\n"
        "module loop Mixer 2\n"
        "connect s.OUT loop.CH0\n"
        "const loop.GAIN0 0.5\n"
        "module delay UnitDelay 250\n"
        "connect loop.OUT delay.IN\n"
        "connect delay.OUT loop.CH1\n"
        "const loop.GAIN1 0.8\n"
        "module d Doubler\n"
        "connect loop.OUT d.IN\n"
        "connect d.OUT dac.IN\n"
        "at 0 e.CMD start\n"
        "at 0.1 e.CMD release\n";
    writeText(patch, text);
    const Samples start = renderOffline(dir, patch, "0.5");
    LiveRun run(dir, {"-play", "-watch", "-seconds", "3", patch});
    ASSERT_TRUE(run.waitForOutput(" 1.0 s")) << run.out() << run.err();
    writeText(patch, text + "module other Sine\n");
    ASSERT_TRUE(run.waitForOutput("read again, playing from ")) << run.out() << run.err();
    ASSERT_EQ(run.wait(), 0) << run.err();

    const Samples device = run.device();
    const std::size_t lead = leadOf(device, start);
    const std::size_t swap = swapFrame(run, start);
    // Echo k sounds from k quarter seconds on, for 0.1 s.
    auto echo = [&](int k) {
        const std::size_t from = lead + static_cast<std::size_t>(k * 11025 + 441);
        return rms(leftOf(device, from, from + 3528));
    };
    const int first = static_cast<int>((swap - lead) / 11025) + 1;  // the first echo after the swap
    ASSERT_GE(first, 4);
    ASSERT_LE(first + 3, 10);
    for (int k = first - 2; k <= first + 3; ++k)
        EXPECT_NEAR(echo(k) / echo(k - 1), 0.8, 0.05) << "echo " << k << ", the swap before echo " << first;
}
