// The qlpatch tool as a user runs it: patches written here are rendered by the built binary, and
// the WAV files it writes are checked by their numbers (format, length, level, pitch); faulty
// patches must fail with "file:line: message" and exit status 1, never crash or hang.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/oggfixture.h"
#include "support/tempdir.h"

namespace {

using support::shellQuote;
using namespace std::string_literals;

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

using support::readText;

ToolRun runTool(const support::TempDir& dir, const std::string& args) {
    const std::string out = dir.path("stdout.txt");
    const std::string err = dir.path("stderr.txt");
    // timeout: a patch that hangs the renderer fails the test instead of the whole run. A
    // sanitizer build on a loaded machine needs more than a minute for the scheduler's cap.
    const std::string command = "timeout 240 " + shellQuote(std::string(QL_BINARY_DIR) + "/qlpatch") + " " + args +
                                " >" + shellQuote(out) + " 2>" + shellQuote(err);
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readText(out), readText(err)};
}

std::string writePatch(const support::TempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.path(name);
    std::ofstream(path) << text;
    return path;
}

struct Wav {
    int format = 0;  // 1 PCM, 3 float
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<float> left, right;
};

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

Wav readWav(const std::string& path) {
    const auto bytes = support::readBytes(path);
    Wav wav;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        ADD_FAILURE() << path << " is not a WAV file";
        return wav;
    }
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = le32(chunk + 4);
        const std::uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            wav.format = le16(body);
            wav.channels = le16(body + 2);
            wav.rate = static_cast<int>(le32(body + 4));
            wav.bits = le16(body + 14);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            EXPECT_LE(at + 8 + size, bytes.size()) << "data chunk runs past the end";
            const int width = wav.bits / 8;
            for (std::size_t i = 0; i + 2 * width <= size; i += 2 * width) {
                float pair[2];
                for (int c = 0; c < 2; ++c) {
                    const std::uint8_t* s = body + i + c * width;
                    if (wav.format == 3) {
                        const std::uint32_t b = le32(s);
                        std::memcpy(&pair[c], &b, 4);
                    } else {
                        pair[c] = static_cast<std::int16_t>(le16(s)) / 32768.0f;
                    }
                }
                wav.left.push_back(pair[0]);
                wav.right.push_back(pair[1]);
            }
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

double rms(const std::vector<float>& x, std::size_t from) {
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(x.size() - from));
}

// Frequency from the rising zero crossings, interpolated between samples.
double frequency(const std::vector<float>& x, std::size_t from) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double at = double(i - 1) + x[i - 1] / double(x[i - 1] - x[i]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0.0;
}

struct QLPatchTest : ::testing::Test {
    support::TempDir dir;
    std::string ogg;
    QLPatchTest() {
        // 3 s of a 440 Hz sine at half scale, in both channels.
        ogg = support::makeOgg(dir.path("tone.ogg"), 2, 3.0, "sine 440 vol 0.5");
    }
};

TEST_F(QLPatchTest, RendersMusicThroughTheFollowerAtItsLevelAndPitch) {
    const std::string patch = writePatch(dir, "follow.patch",
                                         "# a tone through the loudness follower\n"
                                         "ogg music tone.ogg   # relative to the patch\n"
                                         "module follow TripleFollower\n"
                                         "connect music.OUT follow.IN\n"
                                         "connect follow.OUT dac.IN\n");
    struct Case {
        const char* options;
        const char* output;
        int format, bits;
        std::size_t frames;
        const char* said;  // what it says it wrote, after the file's name
    };
    const Case cases[] = {
        {"-seconds 2", "follow.wav", 1, 16, 88200, "2.00 s, 16-bit stereo at 44100 Hz"},
        // not a whole number of blocks
        {"-float -seconds 1.001", "float.wav", 3, 32, 44144, "1.00 s, 32-bit float stereo at 44100 Hz"},
        {"", "follow.wav", 1, 16, 132300, "3.00 s, 16-bit stereo at 44100 Hz"},  // the music's own length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string out = dir.path(c.output);
        const std::string args = std::string(c.options) +
                                 (std::strcmp(c.output, "follow.wav") ? " -o " + shellQuote(out) : "") + " " +
                                 shellQuote(patch);
        const ToolRun run = runTool(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "qlpatch: wrote " + out + ": " + c.said + "\n");
        const Wav wav = readWav(out);
        EXPECT_EQ(wav.format, c.format);
        EXPECT_EQ(wav.bits, c.bits);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.rate, 44100);
        ASSERT_EQ(wav.left.size(), c.frames);
        EXPECT_NEAR(rms(wav.left, 4410), 0.5 / std::sqrt(2.0), 0.01);
        EXPECT_NEAR(rms(wav.right, 4410), 0.5 / std::sqrt(2.0), 0.01);
        EXPECT_NEAR(frequency(wav.left, 0), 440.0, 0.5);
        EXPECT_EQ(wav.left, wav.right);
    }
}

// A score at 120 BPM (a beat is 0.5 s) drives a sine's pitch and gain: a pattern repeated and
// then transposed, a nested pattern, a glide and a fade. Each window of the render must show
// the pitch and level the score asks for.
TEST_F(QLPatchTest, ScoresStepAndRampValuesAndPlayPatternsTransposed) {
    const std::string patch = writePatch(dir, "score.patch",
                                         "tempo 120\n"
                                         "module s Sine\n"
                                         "module d Doubler\n"
                                         "connect s.OUT d.IN\n"
                                         "connect d.OUT dac.IN\n"
                                         "const s.GAIN 0.5\n"
                                         "pattern a 1b\n"
                                         "  at 0 s.FREQ value A4\n"
                                         "end\n"
                                         "pattern up 2b\n"
                                         "  play a 0b transpose 12\n"
                                         "end\n"
                                         "play a 0b 2b                 # 0-1 s: 440 Hz, played twice\n"
                                         "play up 2b transpose -5      # 1-1.5 s: E5, 659 Hz\n"
                                         "at 1.5 s.FREQ value F#4       # a sharp, then a comment\n"
                                         "at 2 s.FREQ ramp 600 1b      # 2-2.5 s: glides up\n"
                                         "at 3 s.GAIN ramp 0 1         # 3-4 s: fades out\n"
                                         "seconds 4.2\n");
    const ToolRun run = runTool(dir, "-float " + shellQuote(patch));
    ASSERT_EQ(run.status, 0) << run.err;
    const Wav wav = readWav(dir.path("score.wav"));
    ASSERT_EQ(wav.left.size(), 185220u);
    auto window = [&](double from, double to) {
        return std::vector<float>(wav.left.begin() + std::ptrdiff_t(from * 44100),
                                  wav.left.begin() + std::ptrdiff_t(to * 44100));
    };
    // clang-format off
    const struct {
        double from, to;
        double hz, rms;
    } cases[] = {
        {0.01, 0.99, 440.0, 0.354},
        {1.01, 1.49, 659.26, 0.354},
        {1.51, 1.99, 369.99, 0.354},
        {2.01, 2.24, 427.5, 0.354},
        {2.26, 2.49, 542.5, 0.354},
        {2.51, 2.99, 600.0, 0.354},
        {3.01, 3.49, 600.0, 0.270},
        {3.51, 3.99, 600.0, 0.101},
        {4.01, 4.19, 0.0, 0.0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " s");
        const std::vector<float> x = window(c.from, c.to);
        if (c.hz > 0.0) {
            EXPECT_NEAR(frequency(x, 0), c.hz, c.hz * 0.02);
        }
        EXPECT_NEAR(rms(x, 0), c.rms, 0.02);
    }
}

TEST_F(QLPatchTest, FeedbackAndUnconnectedGraphsRenderSilenceWithoutHanging) {
    const std::string cases[] = {
        // The follower reads its own output: legal feedback, one block late.
        "module loop TripleFollower\nconnect loop.OUT loop.IN\nconnect loop.OUT dac.IN\n",
        // Two followers in a ring, with the music joining nowhere.
        "ogg music tone.ogg\nmodule a TripleFollower\nmodule b TripleFollower\n"
        "connect a.OUT b.IN\nconnect b.OUT a.IN\nconnect b.OUT dac.IN\n",
        // Nothing reaches the DAC.
        "module lonely TripleFollower\n",
        // Comments and blank lines only.
        "# nothing\n\n   \t\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const std::string patch = writePatch(dir, "silent.patch", text);
        const ToolRun run = runTool(dir, "-seconds 0.5 " + shellQuote(patch));
        ASSERT_EQ(run.status, 0) << run.err;
        const Wav wav = readWav(dir.path("silent.wav"));
        ASSERT_EQ(wav.left.size(), 22050u);
        EXPECT_EQ(rms(wav.left, 0) + rms(wav.right, 0), 0.0);
    }
}

TEST_F(QLPatchTest, MusicClaimingAnAbsurdLengthRendersWithAWarning) {
    auto bytes = support::readBytes(ogg);
    // The last page of a valid file claims 2^40 frames, 4 TB of samples.
    support::setGranule(bytes, support::oggPages(bytes).back(), std::uint64_t(1) << 40);
    const std::string liar = dir.path("liar.ogg");
    support::writeBytes(liar, bytes);
    const std::string patch = writePatch(dir, "liar.patch", "ogg music liar.ogg\nconnect music.OUT dac.IN\n");
    const ToolRun run = runTool(dir, shellQuote(patch));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.rfind("Warning: " + liar + " is damaged or cut short: its music stops at 3.0", 0), 0u) << run.err;
    // The decoded music sets the length, not the claim.
    EXPECT_NEAR(static_cast<double>(readWav(dir.path("liar.wav")).left.size()), 132300.0, 2048.0);
}

// Patterns p1 to pN, three lines each: p1 empty, each other playing the one before.
std::string nestedPatterns(int levels) {
    std::string text;
    for (int level = 1; level <= levels; ++level) {
        text += "pattern p" + std::to_string(level) + " 1b\n" +
                (level > 1 ? "  play p" + std::to_string(level - 1) + " 0\n" : "  # empty\n") + "end\n";
    }
    return text;
}

TEST_F(QLPatchTest, FaultyPatchesReportFileLineAndMessage) {
    support::makeOgg(dir.path("low.ogg"), 1, 0.5, "sine 440", 22050);
    support::makeOgg(dir.path("three.ogg"), 3, 0.5, "sine 440 sine 550 sine 660");
    const std::string head = "ogg music tone.ogg\nmodule f TripleFollower\n";  // lines 1-2
    struct Case {
        std::string text;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {head + "module g Reverb\n", 3, "No module named Reverb"},
        {head + "module g TripleFollower 3\n", 3, "Module TripleFollower accepts up to 0 arguments, not 1"},
        {head + "connect music.OUT f.LEFT\n", 3, "No pin named LEFT in TripleFollower"},
        {head + "connect music.out f.IN\n", 3, "No pin named out in OGGPlayer"},
        {head + "connect f.IN music.OUT\n", 3,
         "f.IN is an input of TripleFollower, not an output: it can only be fed by an output"},
        {head + "connect music.OUT music.OUT\n", 3,
         "music.OUT is an output of OGGPlayer, not an input: it can only feed an input"},
        {head + "set f.GAIN 2\n", 3, "No parameter named GAIN in TripleFollower"},
        {head + "const f.IN 0.5\n", 3, "Bad input type for TripleFollower::IN : stereo expected"},
        {head + "at 1 f.IN beat\n", 3, "Bad input type for TripleFollower::IN : stereo expected"},
        {head + "at 1 f.IN wobble\n", 3,
         "unknown message 'wobble' (noteon, noteoff, voicestart, voicestop, start, release, beat, value, ramp)"},
        {head + "at -1 f.IN beat\n", 3, "time -1 is outside 0..86400 seconds"},
        {head + "at 1 f.IN noteon 60 300\n", 3, "velocity 300 is outside 0..127"},
        {head + "connect music.OUT\n", 3, "usage: connect INSTANCE.OUTPUT INSTANCE.INPUT"},
        {head + "connect music.OUT g.IN\n", 3, "no instance named 'g'"},
        {head + "connect music f.IN\n", 3, "expected INSTANCE.PIN, got 'music'"},
        {head + "connect music.OUT. f.IN\n", 3, "expected INSTANCE.PIN, got 'music.OUT.'"},
        {head + "module f TripleFollower\n", 3, "'f' is already defined"},
        {head + "module dac TripleFollower\n", 3, "'dac' is already defined"},
        {head + "seconds soon\n", 3, "'soon' is not a number"},
        {head + "seconds 1e999\n", 3, "time 1e999 is outside 0..86400 seconds"},
        {head + "seconds 0\n", 3, "duration 0 is not above 0 and at most 3600 seconds"},
        {head + "seconds 3600.5\n", 3, "duration 3600.5 is not above 0 and at most 3600 seconds"},
        {head + "loop music\n", 3,
         "unknown command 'loop' (module, ogg, set, connect, const, at, seconds, tempo, pattern, instrument, end, "
         "play, midi)"},
        {head + "midi cc 128 f.IN 0 1\n", 3, "controller 128 is not a whole number from 0 to 127"},
        {head + "midi cc 1 f.IN 0 1\n", 3, "Bad input type for TripleFollower::IN : stereo expected"},
        {head + "midi cc 1 f.IN 0 1 log\n", 3, "expected exp or nothing after MAX, got 'log'"},
        {head + "midi cc 1 f.IN 0 1 exp\n", 3, "an exp controller needs MIN and MAX of one sign, neither 0"},
        {head + "midi channel 17 f\n", 3, "channel 17 is not a whole number from 1 to 16"},
        {head + "midi channel 2 f\n", 3, "'f' has no message input to play from MIDI"},
        {head + "midi channel 2 g\n", 3, "no instance named 'g' to play from MIDI"},
        {head + "midi bend f 100\n", 3, "bend of 100 semitones is outside 0..48"},
        {head + "midi bend f 2\n", 3, "'f' is no instrument: midi bend bends an instrument's voices"},
        {head + "midi note 1 2\n", 3, "unknown midi line 'note' (cc, bend, channel)"},
        {head + "midi cc\n", 3,
         "usage: midi cc NUMBER INSTANCE.PIN MIN MAX [exp] | midi bend INSTANCE SEMITONES | midi channel CHANNEL "
         "INSTANCE"},
        {head + "at 2x f.IN beat\n", 3, "'2x' is not a number"},
        {head + "at -1b f.IN beat\n", 3, "time -1b is outside 0..86400 seconds"},
        {head + "at 1 f.IN value 3\n", 3, "Bad input type for TripleFollower::IN : stereo expected"},
        {head + "at 1 f.IN ramp 3\n", 3, "usage: at TIME INSTANCE.INPUT ramp VALUE DURATION"},
        {head + "at 1 f.IN noteon H4 100\n", 3, "'H4' is not a number"},
        {head + "tempo 0\n", 3, "tempo 0 is outside 1..1000 beats per minute"},
        {head + "play riff 0b\n", 3, "no pattern named 'riff'"},
        {head + "pattern riff 4b\nend\nplay riff 8b 4b\n", 5, "the pattern would play until 4b, before it starts"},
        {head + "pattern riff 4b\nend\nplay riff 0b 8b transpose\n", 5,
         "usage: play PATTERN TIME [UNTIL] [transpose N]"},
        {head + "pattern riff 0\n", 3, "pattern length 0 is shorter than one block"},
        {head + "pattern riff 4b\nmodule g TripleFollower\nend\n", 4, "only at and play lines belong inside a pattern"},
        {head + "pattern riff 4b\npattern fill 1b\n", 4, "pattern 'fill' inside pattern 'riff'"},
        {head + "pattern riff 4b\nend\npattern riff 2b\n", 5, "pattern 'riff' is already defined"},
        {head + "pattern riff 4b\n\n", 3, "pattern 'riff' has no end"},
        {head + "end\n", 3, "end without pattern or instrument"},
        {head + "ogg more \"tone.ogg\n", 3, "unterminated quote"},
        {head + "ogg more missing.ogg\n", 3, ""},  // the decoder's own text, checked for its place only
        {head + "ogg more low.ogg\n", 3,
         dir.path("low.ogg") + " is sampled at 22050 Hz with 1 channel; music must be at 44100 Hz, stereo or mono"},
        {head + "ogg more three.ogg\n", 3,
         dir.path("three.ogg") + " is sampled at 44100 Hz with 3 channels; music must be at 44100 Hz, stereo or mono"},
        {head + "ogg more /dev/zero\n", 3, "/dev/zero is not a regular file"},
        // Control bytes and bytes that are no UTF-8 character are shown escaped; a NUL must not cut
        // the message short.
        {"\n\n\n\nmodule x \xff\xfe\n", 5, "unprintable character in '\\xff\\xfe'"},
        {"\n\n\n\nmodule x \x01\xff\xfe\n", 5, "control character in '\\x01\\xff\\xfe'"},
        {"\n\n\n\nmodule x caf\xc3\xa9\n", 5, "No module named caf\xc3\xa9"},  // UTF-8 text reads as it is
        {head + "module g Tri\0ple\x1b[2J\n"s, 3, "control character in 'Tri\\x00ple\\x1b[2J'"},
        {head + "set f.\"GA\0IN\" 1\n"s, 3, "control character in 'GA\\x00IN'"},
        {"ogg", 1, "usage: ogg NAME FILE"},  // truncated, no final line break
        // The module library keeps the engine's messages, naming the class whatever its label.
        {head + "module l LP12\nconst l.CUTOF 100\n", 4, "No pin named CUTOF in LP12"},
        {head + "module d UnitDelay\nset d.DELAYS 3\n", 4, "No parameter named DELAYS in UnitDelay"},
        {head + "module s Sine\nconst s.FREQ nan\n", 4, "'nan' is not a number"},
        {head + "module s Sine\nconst s.FREQ -inf\n", 4, "'-inf' is not a number"},
        {head + "module s Sine\nconnect s.OUT dac.IN\n", 4, "Bad input type for DAC::IN : stereo | void expected"},
        {head + "module d UnitDelay 1e12\n", 3, "Delay of 4.41e+13 samples is out of range"},
        {head + "module m Mixer 100000\n", 3, "CHANNELS of 100000 in Mixer is above 4096"},
        {head + "module m Mixer two\n", 3, "Parameter CHANNELS in Mixer is of type INTEGER, not STRING"},
        {head + "module m Mixer 1\nconst m.CH1 1\n", 4, "No pin named CH1 in Mixer"},
        // Numbers a float cannot hold are refused where they are written, not turned to infinity.
        {head + "module s Sine\nconst s.GAIN 1e39\n", 4, "'1e39' does not fit a float (at most 3.4e38 in size)"},
        {head + "module s Sine\nat 1 s.FREQ ramp -1e300 1\n", 4,
         "'-1e300' does not fit a float (at most 3.4e38 in size)"},
        {head + "module s Sine\nconst s.GAIN 1e999\n", 4, "'1e999' does not fit a float (at most 3.4e38 in size)"},
        {head + "module d UnitDelay\nset d.DELAY 1e39\n", 4, "'1e39' does not fit a float (at most 3.4e38 in size)"},
        {head + "module d UnitDelay 1e39\n", 3, "'1e39' does not fit a float (at most 3.4e38 in size)"},
        {head + "module q SimpleQueue\nat 1 q voicestart 440 1e39\n", 4,
         "'1e39' does not fit a float (at most 3.4e38 in size)"},
        {head + "tempo 1e999\n", 3, "tempo 1e999 is outside 1..1000 beats per minute"},
        // A pattern that plays itself would never end.
        {head + "pattern p 1b\nplay p 0\nend\nplay p 0\n", 4, "pattern 'p' plays itself (cycle p -> p)"},
        {head + "pattern a 1b\nend\npattern b 1b\nplay a 0\nplay b 0 transpose 2\nend\n", 7,
         "pattern 'b' plays itself (cycle b -> b)"},
        {head + nestedPatterns(101), 3 + 101 * 3 - 2, "pattern 'p101' nests patterns more than 100 levels deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string patch = writePatch(dir, "bad.patch", c.text);
        const ToolRun run = runTool(dir, shellQuote(patch));
        EXPECT_EQ(run.status, 1);
        const std::string prefix = patch + ":" + std::to_string(c.line) + ": ";
        if (c.message.empty()) {
            EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
        } else {
            EXPECT_EQ(run.err, prefix + c.message + "\n");
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path("bad.wav"))) << "no output for a faulty patch";
    }
}

// Brightness: the RMS of the first difference against the RMS, which grows with the share of
// high frequencies.
double brightness(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0.0, diff = 0.0;
    for (std::size_t i = from + 1; i < to; ++i) {
        sum += double(x[i]) * x[i];
        diff += double(x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    }
    return std::sqrt(diff / sum);
}

// Onset times in seconds: the starts of 10 ms windows whose RMS rises above 0.01 and to more
// than twice the window before; a rise within 50 ms of the last onset belongs to it.
std::vector<double> onsets(const std::vector<float>& x) {
    const std::size_t window = 441;
    std::vector<double> times;
    double before = 0.0;
    for (std::size_t start = 0; start + window <= x.size(); start += window) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i) sum += double(x[i]) * x[i];
        const double level = std::sqrt(sum / window);
        const double t = double(start) / 44100.0;
        if (level > 0.01 && level > 2.0 * before && (times.empty() || t - times.back() > 0.05)) times.push_back(t);
        before = level;
    }
    return times;
}

TEST_F(QLPatchTest, ExamplesSoundAsTheirCommentsSay) {
    const std::string examples = std::string(QL_SOURCE_DIR) + "/examples/";
    auto render = [&](const std::string& name, const char* seconds) {
        const std::string out = dir.path(name + ".wav");
        const ToolRun run = runTool(dir, std::string("-float -seconds ") + seconds + " -o " + shellQuote(out) + " " +
                                             shellQuote(examples + name + ".patch"));
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        return readWav(out);
    };

    // Mid/side round trip: E4 on the left, A4 on the right, each at 0.4, untouched.
    const Wav ms = render("midside", "0.5");
    EXPECT_NEAR(frequency(ms.left, 0), 329.63, 0.1);
    EXPECT_NEAR(frequency(ms.right, 0), 440.0, 0.1);
    EXPECT_NEAR(rms(ms.left, 0), 0.4 / std::sqrt(2.0), 0.002);
    EXPECT_NEAR(rms(ms.right, 0), 0.4 / std::sqrt(2.0), 0.002);

    // The pad opens (bright) around 1.25 s and closes (dark) around 3.75 s, in the middle.
    const Wav pad = render("saw-pad", "4");
    EXPECT_GT(brightness(pad.left, 44100, 66150), 2.0 * brightness(pad.left, 154350, 176400));
    EXPECT_EQ(pad.left, pad.right);

    // The stereo mix sounds on both sides, turning: the balance moves over the first 3 seconds.
    const Wav mix = render("stereo-mix", "3");
    const double early = rms(std::vector<float>(mix.left.begin(), mix.left.begin() + 22050), 0) /
                         rms(std::vector<float>(mix.right.begin(), mix.right.begin() + 22050), 0);
    const double later = rms(std::vector<float>(mix.left.begin() + 88200, mix.left.begin() + 110250), 0) /
                         rms(std::vector<float>(mix.right.begin() + 88200, mix.right.begin() + 110250), 0);
    EXPECT_LT(later, 0.8 * early);
    for (const float v : mix.left) ASSERT_LT(std::abs(v), 1.0f);
    for (const float v : mix.right) ASSERT_LT(std::abs(v), 1.0f);

    // Rhythm: every note a pluck or a hit where the score puts it, and nothing clips.
    const struct {
        const char* name;
        const char* seconds;
        std::vector<double> expected;
    } rhythms[] = {
        // The phrase at 0, 1, 1.5, 2 and 3 beats of 0.6 s (100 BPM), twice.
        {"pluck-melody", "5.5", {0.0, 0.6, 0.9, 1.2, 1.8, 2.4, 3.0, 3.3, 3.6, 4.2}},
        // Half a second apart at 120 BPM, then a quarter at 240 from 4 s on.
        {"snare-clock", "6", {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.25, 4.5, 4.75, 5.0, 5.25, 5.5, 5.75}},
    };
    for (const auto& r : rhythms) {
        SCOPED_TRACE(r.name);
        const Wav wav = render(r.name, r.seconds);
        const std::vector<double> heard = onsets(wav.left);
        ASSERT_EQ(heard.size(), r.expected.size()) << ::testing::PrintToString(heard);
        for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_NEAR(heard[i], r.expected[i], 0.015) << i;
        EXPECT_EQ(wav.left, wav.right);
        for (const float v : wav.left) ASSERT_LT(std::abs(v), 1.0f);
    }

    // The chord starts dull, is brightest as the filter's envelope peaks (1.3 s) and is dark
    // again after the release at 5 s.
    const Wav chord = render("saw-chord", "8");
    const double peak = brightness(chord.left, 55125, 59535);
    EXPECT_GT(peak, 2.0 * brightness(chord.left, 0, 4410));
    EXPECT_GT(peak, 2.0 * brightness(chord.left, 308700, 313110));
    EXPECT_EQ(chord.left, chord.right);
}

TEST_F(QLPatchTest, CommandLineErrorsAndModuleList) {
    const ToolRun list = runTool(dir, "--list");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("TripleFollower\n  input  IN         stereo\n  output OUT        stereo\n"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("DAC\n"), std::string::npos) << list.out;

    const std::string patch = writePatch(dir, "ok.patch", "module f TripleFollower\n");
    const struct {
        std::string args;
        std::string errorStart;
    } cases[] = {
        {"", "qlpatch: no patch file"},
        {"-seconds 0 " + shellQuote(patch),
         "qlpatch: -seconds 0: expected a duration above 0 and at most 3600 seconds"},
        {"-seconds 3600.01 " + shellQuote(patch),
         "qlpatch: -seconds 3600.01: expected a duration above 0 and at most 3600 seconds"},
        {"-seconds x " + shellQuote(patch),
         "qlpatch: -seconds x: expected a duration above 0 and at most 3600 seconds"},
        {shellQuote(patch) + " -o", "qlpatch: -o needs a file name"},
        {"-loud " + shellQuote(patch), "qlpatch: unknown option -loud"},
        {"--list -loud", "qlpatch: --list takes no other argument than --markdown"},
        {"--markdown", "qlpatch: unknown option --markdown"},
        {shellQuote(dir.path("absent.patch")), dir.path("absent.patch") + ": cannot open the patch file"},
        // The user's bytes come back escaped.
        {shellQuote("-\x1b[2J") + " " + shellQuote(patch), "qlpatch: unknown option -\\x1b[2J"},
        {shellQuote(patch) + " " + shellQuote("two\x07.patch"), "qlpatch: only one patch file, not two\\x07.patch"},
        {shellQuote(dir.path("bell\x07.patch")), dir.path("bell\\x07.patch") + ": cannot open the patch file"},
        {"-o " + shellQuote(dir.path("no/such/dir/x.wav")) + " " + shellQuote(patch), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = runTool(dir, c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind(c.errorStart, 0), 0u) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
}

// A pattern played far past the end of the render, nested in another played as far: only the
// repetitions inside the render are scheduled, so this renders at once and sounds as written.
// A score asking for more than the scheduler allows (here a pattern doubled through 24 levels,
// 16 million actions at time 0) fails before writing, naming the line that plays it.
TEST_F(QLPatchTest, SchedulesOnlyTheRepetitionsInsideTheRenderAndCapsTheRest) {
    const std::string graph =
        "module s Sine\nmodule d Doubler\nconnect s.OUT d.IN\nconnect d.OUT dac.IN\n"
        "const s.FREQ 441\n";  // lines 1-5
    const std::string patch = writePatch(dir, "long.patch",
                                         graph +
                                             "pattern tick 0.002\n  at 0 s.GAIN value 0.5\nend\n"
                                             "pattern bar 0.002\n  play tick 0 86400\nend\n"
                                             "play bar 0 86400\n");
    const ToolRun run = runTool(dir, "-float -seconds 0.2 " + shellQuote(patch));
    ASSERT_EQ(run.status, 0) << run.err;
    const Wav wav = readWav(dir.path("long.wav"));
    ASSERT_EQ(wav.left.size(), 8820u);
    EXPECT_NEAR(rms(wav.left, 0), 0.5 / std::sqrt(2.0), 0.01);

    std::string doubled = graph + "pattern p0 1b\n  at 0 s.GAIN value 0.5\nend\n";
    for (int level = 1; level <= 24; ++level) {
        const std::string name = "p" + std::to_string(level), inner = "p" + std::to_string(level - 1);
        doubled += "pattern " + name + " 1b\n  play " + inner + " 0\n  play " + inner + " 0\nend\n";
    }
    doubled += "at 0 s.GAIN value 0.25\nplay p24 0\n";
    const int line = 5 + 3 + 24 * 4 + 2;
    const std::string out = dir.write("dense.wav", "the previous render");
    const ToolRun dense =
        runTool(dir, "-o " + shellQuote(out) + " " + shellQuote(writePatch(dir, "dense.patch", doubled)));
    EXPECT_EQ(dense.status, 1);
    EXPECT_EQ(dense.err, dir.path("dense.patch") + ":" + std::to_string(line) +
                             ": the score asks for more than 4 million scheduled actions and pattern repetitions"
                             " within the render; play patterns less often or nest them less deeply\n");
    EXPECT_EQ(readText(out), "the previous render");
}

// Patches are small text files: what is not a regular file, or is larger than 1 MiB, is refused
// by name before it is read (an endless device or a pipe would otherwise fill the memory or wait).
TEST_F(QLPatchTest, RefusesInputsThatAreNoPatchFiles) {
    const std::string fifo = dir.path("pipe.patch");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string big;
    while (big.size() <= (1u << 20)) big += "# a comment line that only makes the file larger\n";
    const std::string large = dir.write("large.patch", big);
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"/dev/zero", "not a regular file"},
        {fifo, "not a regular file"},
        {dir.path("."), "not a regular file"},
        {large, "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun run = runTool(dir, "-o " + shellQuote(dir.path("out.wav")) + " " + shellQuote(c.file));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.file + ": cannot read the patch file: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.path("out.wav")));
    }
}

// The output never replaces a file the patch reads (by name, symbolic link or hard link), and is
// written beside its place under another name until complete: a render stopped by a signal
// leaves the previous file as it was and nothing else.
TEST_F(QLPatchTest, NeverWritesOverItsInputsAndLeavesNoHalfFile) {
    const std::string text = "ogg music tone.ogg\nconnect music.OUT dac.IN\n";
    const std::string patch = writePatch(dir, "song.patch", text);
    const std::string wavNamed = writePatch(dir, "named.wav", text);  // its default output is itself
    std::filesystem::create_symlink(patch, dir.path("link.wav"));
    std::filesystem::create_hard_link(patch, dir.path("hard.wav"));
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"-o " + shellQuote(patch) + " " + shellQuote(patch),
         "writing " + patch + " would overwrite the patch " + patch},
        {shellQuote(wavNamed), "writing " + wavNamed + " would overwrite the patch " + wavNamed},
        {"-o " + shellQuote(dir.path("link.wav")) + " " + shellQuote(patch),
         "writing " + dir.path("link.wav") + " would overwrite the patch " + patch},
        {"-o " + shellQuote(dir.path("hard.wav")) + " " + shellQuote(patch),
         "writing " + dir.path("hard.wav") + " would overwrite the patch " + patch},
        {"-o " + shellQuote(ogg) + " " + shellQuote(patch), "writing " + ogg + " would overwrite the music " + ogg},
    };
    const auto before = support::readBytes(ogg);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = runTool(dir, c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "qlpatch: " + c.message + "; name another output with -o\n");
        EXPECT_EQ(readText(patch), text);
        EXPECT_EQ(readText(wavNamed), text);
    }
    EXPECT_EQ(support::readBytes(ogg), before);

    // An hour-long render, stopped as soon as its temporary file appears.
    const std::string out = dir.write("hour.wav", "the previous render");
    const std::string command = "exec " + shellQuote(std::string(QL_BINARY_DIR) + "/qlpatch") + " -seconds 3600 -o " +
                                shellQuote(out) + " " + shellQuote(writePatch(dir, "hour.patch", text)) +
                                " 2>/dev/null";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto temporaries = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path("")))
            if (entry.path().filename().string().rfind("hour.wav.", 0) == 0) found.push_back(entry.path());
        return found;
    };
    for (int i = 0; i < 3000 && temporaries().empty(); ++i) usleep(10000);
    EXPECT_EQ(temporaries().size(), 1u) << "the render writes beside its output";
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(readText(out), "the previous render");
    EXPECT_TRUE(temporaries().empty());

    // A finished render replaces the file, with the permissions it had.
    std::filesystem::permissions(out, std::filesystem::perms(0640));
    const ToolRun run = runTool(dir, "-seconds 0.1 -o " + shellQuote(out) + " " + shellQuote(patch));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readWav(out).left.size(), 4410u);
    EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::perms(0640));
    EXPECT_TRUE(temporaries().empty());

    // A device, also through a link, is written to, not replaced. (A device of the
    // test's own: were it replaced, the system's /dev/null would not suffer.)
    const std::string device = dir.path("null");
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    std::filesystem::create_symlink(device, dir.path("null.wav"));
    for (const std::string& name : {device, dir.path("null.wav")}) {
        const ToolRun discard = runTool(dir, "-seconds 0.1 -o " + shellQuote(name) + " " + shellQuote(patch));
        EXPECT_EQ(discard.status, 0) << discard.err;
        EXPECT_TRUE(std::filesystem::is_character_file(device));
    }
    EXPECT_TRUE(temporaries().empty());
}

// A patch reads the same whatever editor wrote it: LF, CR LF or CR-only line endings, with or
// without a UTF-8 byte-order mark; line numbers in messages count the lines as the editor does.
TEST_F(QLPatchTest, ReadsByteOrderMarksAndEveryLineEnding) {
    const std::vector<std::string> lines = {"module s Sine",        "module d Doubler", "connect s.OUT d.IN",
                                            "connect d.OUT dac.IN", "const s.FREQ A4",  "const s.GAIN 0.5"};
    const struct {
        const char* name;
        std::string start, end;
    } cases[] = {
        {"lf", "", "\n"},
        {"crlf", "", "\r\n"},
        {"cr", "", "\r"},
        {"bom lf", "\xef\xbb\xbf", "\n"},
        {"bom crlf", "\xef\xbb\xbf", "\r\n"},
        {"bom cr", "\xef\xbb\xbf", "\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.start;
        for (const std::string& line : lines) text += line + c.end;
        const ToolRun run = runTool(dir, "-float -seconds 0.2 " + shellQuote(writePatch(dir, "ends.patch", text)));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const Wav wav = readWav(dir.path("ends.wav"));
        EXPECT_NEAR(frequency(wav.left, 0), 440.0, 0.5);
        EXPECT_NEAR(rms(wav.left, 0), 0.5 / std::sqrt(2.0), 0.01);

        const ToolRun bad = runTool(dir, shellQuote(writePatch(dir, "ends.patch", text + "const s.GAIN loud" + c.end)));
        EXPECT_EQ(bad.err, dir.path("ends.patch") + ":7: 'loud' is not a number\n");
    }
}

// An input the module needs but the patch leaves unconnected renders (the module puts out its rest
// values, as in the engine) with a warning naming the instance, the pin and the module's line.
TEST_F(QLPatchTest, WarnsOfUnconnectedInputsByModuleAndPin) {
    const std::string patch = writePatch(dir, "open.patch",
                                         "module s Sine\n"
                                         "module f TripleFollower\n"
                                         "module d Doubler\n"
                                         "connect s.OUT d.IN\n"
                                         "connect d.OUT dac.IN\n");
    const ToolRun run = runTool(dir, "-seconds 0.1 " + shellQuote(patch));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Warning: " + patch +
                           ":1: input s.FREQ of Sine is not connected: the module puts out its rest values\n"
                           "Warning: " +
                           patch +
                           ":2: input f.IN of TripleFollower is not connected: the module puts out its rest values\n");
    EXPECT_EQ(rms(readWav(dir.path("open.wav")).left, 0), 0.0);
}

// Every spelling of help prints the usage on standard output and succeeds.
TEST_F(QLPatchTest, HelpInEverySpelling) {
    for (const char* word : {"-h", "-help", "--help"}) {
        SCOPED_TRACE(word);
        const ToolRun run = runTool(dir, word);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("usage: qlpatch ", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// A note that its pattern's transposition (nested plays add up) carries outside 0..127 is
// named by its line once, whatever the number of plays; notes within the range say nothing.
TEST_F(QLPatchTest, WarnsOfNotesTransposedOutOfRange) {
    const std::string patch = writePatch(dir, "high.patch",
                                         "module synth TestSynth\n"
                                         "# unheard: the lines of the notes are what counts\n"
                                         "pattern riff 1\n"
                                         "  at 0 synth.CMD noteon C9 100\n"
                                         "  at 0.5 synth.CMD noteoff C9\n"
                                         "  at 0.5 synth.CMD noteon C0 100\n"
                                         "end\n"
                                         "pattern twice 2\n"
                                         "  play riff 0 transpose 5\n"
                                         "end\n"
                                         "play riff 0\n"
                                         "play twice 1 transpose 4\n"
                                         "play riff 3 transpose -13\n"
                                         "at 4 synth.CMD noteon 130 100\n");
    const ToolRun run = runTool(dir, "-seconds 0.1 " + shellQuote(patch));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string at = "Warning: " + patch + ":";
    EXPECT_EQ(run.err, "Warning: " + patch + ": dac.IN is not connected: the patch is silent\n" + at +
                           "4: note 120 transposed by 9 is 129, outside 0..127: no voice plays it\n" + at +
                           "5: note 120 transposed by 9 is 129, outside 0..127: no voice plays it\n" + at +
                           "6: note 12 transposed by -13 is -1, outside 0..127: no voice plays it\n" + at +
                           "14: note 130 is outside 0..127: no voice plays it\n");
}

// The period of x over [from, from + length) in samples: the lag within 10 % of expected where the
// normalised correlation of the stretch with itself shifted peaks, refined by a parabola.
double measuredPeriod(const std::vector<float>& x, std::size_t from, std::size_t length, double expected) {
    auto correlation = [&](std::size_t lag) {
        double product = 0.0, a = 0.0, b = 0.0;
        for (std::size_t i = from; i < from + length; ++i) {
            product += double(x[i]) * x[i + lag];
            a += double(x[i]) * x[i];
            b += double(x[i + lag]) * x[i + lag];
        }
        return product / std::sqrt(a * b);
    };
    std::size_t best = 0;
    double peak = -2.0;
    for (auto lag = std::size_t(expected * 0.9); lag <= std::size_t(expected * 1.1) + 1; ++lag) {
        const double r = correlation(lag);
        if (r > peak) peak = r, best = lag;
    }
    const double before = correlation(best - 1), after = correlation(best + 1);
    return double(best) + 0.5 * (before - after) / (before - 2.0 * peak + after);
}

// A string tuned by a note name with "ms" sounds that note: its loop is the delay and 1.5 samples
// (read before the write, then the two-point average), which the value leaves out. Each note is
// plucked with a short burst of sign flips and measured over a steady stretch once it rings.
TEST_F(QLPatchTest, StringsTunedByMsNotesSoundTheirNotes) {
    const struct {
        const char* value;
        double hz;
    } notes[] = {
        {"A1ms", 55.0},  {"E2ms", 82.407},   {"A2ms", 110.0}, {"C#3ms", 138.591}, {"A3ms", 220.0},
        {"A4ms", 440.0}, {"Bb4ms", 466.164}, {"A5ms", 880.0}, {"E6ms", 1318.51},  {"A6ms", 1760.0},
    };
    std::string text =
        "module string KarplusStrong 25\n"
        "module out Doubler\n"
        "const string.S 1\n"
        "connect string.OUT out.IN\n"
        "connect out.OUT dac.IN\n";
    const double apart = 0.5;
    for (std::size_t i = 0; i < std::size(notes); ++i) {
        const std::string at = "at " + std::to_string(apart * double(i)) + " string.";
        text += at + "DELAY value " + notes[i].value + "\n" + at + "MSG beat\n" + at + "B value 0.5\n" + "at " +
                std::to_string(apart * double(i) + 0.01) + " string.B value 1\n";
    }
    const std::string out = dir.path("strings.wav");
    const ToolRun run = runTool(dir, "-float -seconds " + std::to_string(apart * double(std::size(notes))) + " -o " +
                                         shellQuote(out) + " " + shellQuote(writePatch(dir, "strings.patch", text)));
    ASSERT_EQ(run.status, 0) << run.err;
    const Wav wav = readWav(out);
    for (std::size_t i = 0; i < std::size(notes); ++i) {
        SCOPED_TRACE(notes[i].value);
        const double period = 44100.0 / notes[i].hz;
        const auto from = std::size_t((apart * double(i) + 0.05) * 44100.0);
        const double got = measuredPeriod(wav.left, from, std::max(std::size_t(4 * period), std::size_t(4410)), period);
        EXPECT_NEAR(1200.0 * std::log2(period / got), 0.0, 1.0) << "cents from the note";
    }
}

}  // namespace

namespace {

// A render that goes beyond full scale says how many samples and how far, for either format.
TEST_F(QLPatchTest, WarnsOfClippedSamplesWithTheirPeak) {
    const std::string patch = writePatch(dir, "loud.patch",
                                         "module s Sine\nconst s.FREQ 441\nconst s.GAIN 2\nmodule st Doubler\n"
                                         "connect s.OUT st.IN\nconnect st.OUT dac.IN\n");
    const ToolRun clipped = runTool(dir, "-seconds 1 -o " + shellQuote(dir.path("loud.wav")) + " " + shellQuote(patch));
    ASSERT_EQ(clipped.status, 0) << clipped.err;
    const std::string prefix = "Warning: " + patch + ": ";
    EXPECT_EQ(clipped.err.rfind(prefix, 0), 0u) << clipped.err;
    EXPECT_NE(clipped.err.find(" samples went beyond full scale (peak 2.000, +6.0 dB over full scale), clipped in the "
                               "file; lower the level before the dac\n"),
              std::string::npos)
        << clipped.err;
    const long count = std::atol(clipped.err.c_str() + prefix.size());
    // 100 samples a period, 66 of them with |2 sin| above 1, in both channels.
    EXPECT_EQ(count, 2 * 441 * 66);
    const ToolRun kept =
        runTool(dir, "-float -seconds 1 -o " + shellQuote(dir.path("loud.wav")) + " " + shellQuote(patch));
    EXPECT_NE(kept.err.find("kept in the float file; a 16-bit file or a device clips them"), std::string::npos)
        << kept.err;
    writePatch(dir, "quiet.patch",
               "module s Sine\nconst s.FREQ 441\nconst s.GAIN 1\nmodule st Doubler\nconnect s.OUT st.IN\nconnect "
               "st.OUT dac.IN\n");
    EXPECT_EQ(runTool(dir, "-seconds 1 " + shellQuote(dir.path("quiet.patch"))).err, "") << "full scale is no clip";
}

}  // namespace
