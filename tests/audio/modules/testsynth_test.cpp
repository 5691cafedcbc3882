// The unison saw synth pulled through its output as one step, the saw of one voice against the
// per-sample phase recurrence it replaces, and synths too small to spread a note.
#include "audio/modules/testsynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/audiodata.h"
#include "audio/modulefactory.h"
#include "audio/modules/messagefixture.h"
#include "audio/modules/testvoice.h"

namespace audio::modules {
namespace {

using support::MessageFeed;

// A synth of any size over TestVoice, for the sizes the factory does not build.
class SmallSynth final : public Synth {
public:
    explicit SmallSynth(int voices) : Synth("SmallSynth", voices) { buildVoices(); }

protected:
    std::unique_ptr<Voice> createVoice(int index) override { return std::make_unique<TestVoice>(*this, index); }
};

double rms(const std::vector<float>& v) {
    double sum = 0.0;
    for (float x : v) sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(v.size()));
}

// Pulls `blocks` blocks of the synth's output the way a sink does, through OUT's source.
std::vector<float> pullLeft(Synth& synth, int& t, int blocks) {
    std::vector<float> left;
    AudioData* data = synth.out.source();
    for (int b = 0; b < blocks; ++b) {
        data->update(t++);
        const auto& s = static_cast<const StereoAnalogData&>(*data);
        left.insert(left.end(), s.left.begin(), s.left.end());
        for (int i = 0; i < BLOCK_SIZE; ++i) EXPECT_EQ(s.left[i], s.right[i]);
    }
    return left;
}

TEST(TestSynth, ANoteSoundsSixtyThreeDetunedSawsInTheSynthsOwnStep) {
    const auto module = ModuleFactory::create("TestSynth");
    auto& synth = static_cast<TestSynth&>(*module);
    EXPECT_EQ(synth.voiceCount(), 64);
    EXPECT_EQ(synth.out.source(), synth.out.data()) << "OUT is the synth's own";
    MessageFeed feed{synth.cmd};
    int t = 0;
    EXPECT_EQ(rms(pullLeft(synth, t, 4)), 0.0) << "silent before a note";

    feed.set({Message::withInts(Message::NOTE_ON, 57, 127)});
    pullLeft(synth, t, 1);
    feed.set({});
    int playing = 0;
    for (int v = 0; v < 64; ++v) {
        const auto& voice = static_cast<const TestVoice&>(synth.voice(v));
        if (voice.playing()) ++playing;
    }
    EXPECT_EQ(playing, 63);
    const std::vector<float> sound = pullLeft(synth, t, 200);
    const auto& mix = static_cast<const StereoAnalogData&>(*synth.mixer().out.data());
    EXPECT_TRUE(std::equal(mix.left.begin(), mix.left.end(), sound.end() - BLOCK_SIZE)) << "OUT is the mix";
    // The voices ran inside the synth's step, which alone was measured.
    EXPECT_GT(synth.cycles(), 0.0f);
    for (int v = 0; v < 64; ++v) EXPECT_EQ(synth.voice(v).cycles(), 0.0f);
    EXPECT_EQ(synth.dispatcher().cycles(), 0.0f);
    // 63 saws of peak 0.1 at random phases: their sum's RMS is about sqrt(63) · 0.1 / sqrt(3),
    // give or take what the phases draw; one saw alone would be 0.058.
    EXPECT_GT(rms(sound), 0.25);
    EXPECT_LT(rms(sound), 0.8);
    for (float x : sound) ASSERT_LE(std::fabs(x), 6.3f);

    feed.set({Message::withInts(Message::NOTE_OFF, 57, 0)});
    pullLeft(synth, t, 1);
    feed.set({});
    EXPECT_EQ(rms(pullLeft(synth, t, 4)), 0.0) << "note off silences the unison";
}

// The saw as it was first written, for the comparison below: each block from its start in
// closed form, the start carried in double, the phase wrapped by truncation.
struct BlockwiseSaw {
    double phase;
    float pitch;

    void block(float* dst, float amplitude) {
        const double increment = static_cast<double>(pitch) * 2.0 / 44100.0;
        const auto start = static_cast<float>(phase + 1.0);
        const auto step = static_cast<float>(increment + 2.0);
        for (int i = 0; i < BLOCK_SIZE; ++i) {
            const float x = start + static_cast<float>(i + 1) * step - 1.0f;
            const float q = (x + 1.0f) * 0.5f;
            dst[i] = (x - 2.0f * static_cast<float>(static_cast<std::int32_t>(q))) * (0.1f * amplitude);
        }
        const double end = phase + 1.0 + BLOCK_SIZE * (increment + 2.0);
        phase = end - 2.0 * std::floor(end * 0.5) - 1.0;
    }
};

TEST(TestSynth, SixtySecondsOfTheUnisonStayOnTheBlockwiseSaw) {
    const auto module = ModuleFactory::create("TestSynth");
    auto& synth = static_cast<TestSynth&>(*module);
    MessageFeed feed{synth.cmd};
    std::vector<BlockwiseSaw> saws;
    const double a3 = 440.0 * std::exp2(-1.0);
    for (int c = 0; c < 63; ++c) {
        saws.push_back({static_cast<const TestVoice&>(synth.voice(c)).phase(),
                        static_cast<float>(a3 * std::exp2(static_cast<double>(0.0005f) * c))});
    }
    feed.set({Message::withInts(Message::NOTE_ON, 57, 127)});
    AudioData* data = synth.out.source();
    double worst = 0.0;
    for (int t = 0; t < 60 * 689; ++t) {
        data->update(t);
        feed.set({});
        float expected[BLOCK_SIZE] = {};
        float voice[BLOCK_SIZE];
        for (BlockwiseSaw& saw : saws) {
            saw.block(voice, 1.0f);
            for (int i = 0; i < BLOCK_SIZE; ++i) expected[i] += voice[i];
        }
        const auto& s = static_cast<const StereoAnalogData&>(*data);
        for (int i = 0; i < BLOCK_SIZE; ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(s.left[i]) - expected[i]));
    }
    EXPECT_LT(worst, 1e-4) << "largest difference to the blockwise saw over 60 s";
}

TEST(TestSynth, SynthsOfZeroOrOneVoiceStaySilentOrPlayOne) {
    for (int voices : {0, 1, 2}) {
        SCOPED_TRACE(voices);
        SmallSynth synth(voices);
        MessageFeed feed{synth.cmd};
        feed.set({Message::withInts(Message::NOTE_ON, 69, 127)});
        int t = 0;
        pullLeft(synth, t, 1);
        // One note only: a note repeated every block would start the next voice each time.
        feed.set({});
        const std::vector<float> sound = pullLeft(synth, t, 50);
        for (float x : sound) ASSERT_TRUE(std::isfinite(x));
        if (voices == 0)
            EXPECT_EQ(rms(sound), 0.0);
        else
            EXPECT_NEAR(rms(sound), 0.1 / std::sqrt(3.0), 0.01) << "one saw voice";
    }
}

TEST(TestVoice, SawFollowsTheExactPhase) {
    SmallSynth owner(1);
    for (float hz : {440.0f, 27.5f, 4186.0f, 19000.0f}) {
        SCOPED_TRACE(hz);
        TestVoice voice(owner, 0);
        voice.setPhase(0.3);
        MessageFeed feed{voice.cmd};
        feed.set({Message::withFloats(Message::VOICE_START, hz, 0.5f)});
        const double increment = static_cast<double>(hz) * 2.0 / 44100.0;
        double worstExact = 0.0, worstSerial = 0.0;
        long n = 0;
        for (int t = 0; t < 20 * 689; ++t) {  // 20 s
            // The per-sample float recurrence the voice replaces, restarted at each block.
            auto serial = static_cast<float>(voice.phase());
            voice.processBlock(t);
            feed.set({});
            const auto& s = static_cast<const AnalogData&>(*voice.out.data()).samples;
            for (int i = 0; i < BLOCK_SIZE; ++i) {
                ++n;
                serial += hz * 4.5351473e-5f;
                if (serial > 1.0f) serial -= 2.0f;
                if (serial < -1.0f) serial += 2.0f;
                const double exact = std::remainder(0.3 + n * increment + 1.0, 2.0) - 1.0;
                const double phase = s[i] / 0.05;
                // -1 and 1 are the same point of the saw: distances are taken around the circle.
                auto distance = [](double a, double b) {
                    const double d = std::fabs(a - b);
                    return std::min(d, 2.0 - d);
                };
                worstExact = std::max(worstExact, distance(phase, exact));
                worstSerial = std::max(worstSerial, distance(phase, serial));
            }
        }
        EXPECT_LT(worstExact, 1e-4) << "drift from the exact phase over 20 s";
        EXPECT_LT(worstSerial, 1e-4) << "difference to the per-sample float sum within a block";
    }
}

TEST(TestVoice, StopsAndCountsUnknownMessages) {
    SmallSynth owner(1);
    TestVoice voice(owner, 0);
    MessageFeed feed{voice.cmd};
    feed.set({Message::withFloats(Message::VOICE_START, 440.0f, 1.0f), Message::withInts(Message::NOTE_ON, 1, 1)});
    voice.processBlock(0);
    EXPECT_TRUE(voice.playing());
    EXPECT_EQ(voice.unknownMessages(), 1);
    feed.set({Message::withFloats(Message::VOICE_STOP, 0.0f, 0.0f)});
    voice.processBlock(1);
    for (float x : static_cast<const AnalogData&>(*voice.out.data()).samples) ASSERT_EQ(x, 0.0f);
    feed.set({Message::withFloats(Message::VOICE_START, INFINITY, 1.0f)});
    voice.processBlock(2);
    for (float x : static_cast<const AnalogData&>(*voice.out.data()).samples)
        ASSERT_EQ(x, 0.0f) << "no pitch, no sound";
}

}  // namespace
}  // namespace audio::modules
