// Voice allocation: notes cycle through the voices, a note off stops whatever still plays that
// note, unison and detune spread a note over several voices, and bad notes stay silent.
#include "audio/modules/voicedispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/audiodata.h"
#include "audio/modules/messagefixture.h"

namespace audio::modules {
namespace {

using support::MessageFeed;

// One message together with the index of the voice output it was found on.
struct Sent {
    int voice;
    Message message;
};

// The feed is built from the dispatcher's cmd pin, so the dispatcher must stay declared before it.
// The unison and detune values have no effect until a test connects them to the dispatcher's pins.
struct Dispatch {
    VoiceDispatcher dispatcher;
    MessageFeed feed{dispatcher.cmd};
    FloatData unison, detune;
    int t = 0;

    explicit Dispatch(int voices) : dispatcher(voices) {}
    // Replaces the fed messages, runs exactly one block and collects what lies on the voice
    // outputs. The walk goes output by output, so the result is ordered by voice index. An empty
    // list still runs a block, which is how a test sees that the previous messages are gone.
    std::vector<Sent> run(std::initializer_list<Message> messages) {
        feed.set(messages);
        dispatcher.processBlock(t++);
        std::vector<Sent> sent;
        for (int v = 0; v < dispatcher.voiceCount(); ++v) {
            static_cast<const MessageData&>(*dispatcher.voiceOutput(v).data()).forEach([&](const Message& m) {
                sent.push_back({v, m});
            });
        }
        return sent;
    }
};

Message noteOn(int note, int velocity = 100) { return Message::withInts(Message::NOTE_ON, note, velocity); }
Message noteOff(int note) { return Message::withInts(Message::NOTE_OFF, note, 0); }

TEST(VoiceDispatcher, NotesCycleThroughTheVoices) {
    Dispatch d(4);
    std::vector<int> voices;
    // Five notes for four voices: the fifth, 67, wraps round to voice 0 and takes it from 60,
    // which the note offs below rely on.
    for (int note : {60, 62, 64, 65, 67}) {
        const auto sent = d.run({noteOn(note)});
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].message.type, Message::VOICE_START);
        voices.push_back(sent[0].voice);
    }
    EXPECT_EQ(voices, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_TRUE(d.run({noteOff(60)}).empty()) << "voice 0 now plays 67";
    const auto stopped = d.run({noteOff(67)});
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].voice, 0);
    EXPECT_EQ(stopped[0].message.type, Message::VOICE_STOP);
    // A stopped voice holds no note, which noteOf reports as -1.
    EXPECT_EQ(d.dispatcher.noteOf(0), -1);
    EXPECT_TRUE(d.run({}).empty()) << "outputs are cleared every block";
}

TEST(VoiceDispatcher, PitchAndAmplitude) {
    struct Case {
        int note, velocity;
        float hz, amplitude;
    };
    // clang-format off
    const Case cases[] = {
        {69, 127, 440.0f, 1.0f},
        {57, 64, 220.0f, 64.0f / 127.0f},
        {60, 0, 261.62558f, 0.0f},
        {0, 1, 8.175799f, 1.0f / 127.0f},
        {127, 500, 12543.854f, 1.0f},  // velocity clamped
        {81, -3, 880.0f, 0.0f},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Pitch is 440 · 2^((note - 69) / 12): note 57 lies twelve semitones below 69 and gives
        // 220 Hz. Amplitude is the velocity, held to 0..127, divided by 127, so 500 gives 1 and -3
        // gives 0. Velocity 0 still sends one message with the note's pitch, at amplitude 0.
        SCOPED_TRACE(::testing::Message() << "note " << c.note << " velocity " << c.velocity);
        Dispatch d(2);
        const auto sent = d.run({noteOn(c.note, c.velocity)});
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_FLOAT_EQ(sent[0].message.aFloat(), c.hz);
        EXPECT_FLOAT_EQ(sent[0].message.bFloat(), c.amplitude);
    }
}

TEST(VoiceDispatcher, NotesOutsideTheMidiRangeStaySilent) {
    Dispatch d(3);
    for (int note : {-1, 128, 100000, -2147483647}) EXPECT_TRUE(d.run({noteOn(note)}).empty()) << note;
    // Voice 0 is the first in the cycle, so getting it after four refused notes shows that none of
    // them moved the cycle on.
    EXPECT_EQ(d.run({noteOn(60)})[0].voice, 0) << "ignored notes take no voice";
}

TEST(VoiceDispatcher, UnisonSpreadsANoteOverVoices) {
    struct Case {
        int voices;
        float unison;
        int sounding;
    };
    // At most n - 1 voices per note, never fewer than one (a one-voice dispatcher still plays).
    // clang-format off
    const Case cases[] = {
        {4, 3.0f, 3},
        {4, 64.0f, 3},
        {64, 64.0f, 63},
        {1, 1.0f, 1},
        {1, 8.0f, 1},
        {2, 0.0f, 1},
        {4, -5.0f, 1},
        {4, NAN, 1},
        {4, 2.4f, 2},
        {4, 1e30f, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.voices << " voices, unison " << c.unison);
        Dispatch d(c.voices);
        d.unison.value = c.unison;
        d.detune.value = 0.5f;
        d.dispatcher.unison.connect(&d.unison);
        d.dispatcher.detune.connect(&d.detune);
        const auto sent = d.run({noteOn(69, 127)});
        // Stops the case on a wrong count, because the loop below indexes sent up to c.sounding.
        ASSERT_EQ(static_cast<int>(sent.size()), c.sounding);
        for (int k = 0; k < c.sounding; ++k) {
            EXPECT_EQ(sent[k].voice, k);
            // Detune is in octaves per voice: at 0.5, voices 0, 1 and 2 play 440, about 622.25 and
            // 880 Hz.
            EXPECT_FLOAT_EQ(sent[k].message.aFloat(), 440.0f * std::exp2(0.5f * k)) << "half an octave apart";
        }
        if (c.voices > 1) {
            const auto stopped = d.run({noteOff(69)});
            EXPECT_EQ(static_cast<int>(stopped.size()), c.sounding) << "note off stops the whole unison";
        }
    }
}

TEST(VoiceDispatcher, NoVoicesPlayNothing) {
    Dispatch d(0);
    // With no outputs to walk, run() can only return an empty list; what counts is that
    // processBlock gets through both messages with zero voices.
    EXPECT_TRUE(d.run({noteOn(60), noteOff(60)}).empty());
}

}  // namespace
}  // namespace audio::modules
