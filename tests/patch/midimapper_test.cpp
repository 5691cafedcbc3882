// MIDI performed on a patch's inputs, block by block as the audio thread does: notes to the
// instrument of their channel, a chord wider than a message input waiting for the next block
// without a note lost, the sustain pedal holding releases, pitch bend, and controllers moving a
// float input between their MIN and MAX.
#include "patch/midimapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/audiodata.h"
#include "audio/message.h"
#include "patch/midiinbox.h"
#include "patch/score.h"

namespace patch {
namespace {

using audio::Message;
using audio::MidiMessage;

std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v); }
MidiMessage noteOn(int note, int velocity, int channel = 0) {
    return {byte(0x90 | channel), byte(note), byte(velocity)};
}
MidiMessage noteOff(int note, int channel = 0) { return {byte(0x80 | channel), byte(note), 64}; }
MidiMessage control(int number, int value, int channel = 0) {
    return {byte(0xB0 | channel), byte(number), byte(value)};
}

// What one input got in one block, as (type, a) pairs with the velocity for note ons.
struct Got {
    std::int32_t type;
    std::int32_t note;
    std::int32_t velocity;
    bool operator==(const Got&) const = default;
};
std::vector<Got> taken(audio::MessageData& input) {
    std::vector<Got> got;
    input.forEach([&](const Message& m) {
        got.push_back({m.type, m.aInt(), m.type == Message::NOTE_ON ? m.bInt() : 0});
    });
    input.clear();
    return got;
}

struct Rig {
    MidiMap map;
    audio::MessageData notes;
    std::unique_ptr<MidiMapper> mapper;
    MidiInbox inbox;
    void build() { mapper = std::make_unique<MidiMapper>(map, notes); }
    // One block as the engine runs it: the input emptied, the score's own messages (beats here),
    // then the MIDI that arrived for the block.
    void block(const std::vector<MidiMessage>& messages = {}, int scoreMessages = 0) {
        notes.clear();
        for (int i = 0; i < scoreMessages; ++i) notes.push(Message::withInts(Message::BEAT, 0));
        for (const MidiMessage& m : messages) inbox.receive(m);
        inbox.deliver(*mapper);
    }
};

TEST(MidiMapper, NotesReachTheirInputAndAZeroVelocityIsANoteOff) {
    Rig rig;
    rig.build();
    rig.block({noteOn(60, 100), noteOn(64, 0), noteOff(62), {0xC0, 5, 0}, {0xD0, 90, 0}});
    EXPECT_EQ(taken(rig.notes),
              (std::vector<Got>{{Message::NOTE_ON, 60, 100}, {Message::NOTE_OFF, 64, 0}, {Message::NOTE_OFF, 62, 0}}));
}

TEST(MidiMapper, AChordWiderThanABlockWaitsForTheNextWithoutLosingANote) {
    Rig rig;
    rig.build();
    std::vector<MidiMessage> chord;
    for (int i = 0; i < 20; ++i) chord.push_back(noteOn(40 + i, 1 + i));
    chord.push_back(control(64, 127));
    chord.push_back(noteOff(40));
    rig.block(chord, 1);
    std::vector<Got> first = taken(rig.notes);
    ASSERT_EQ(first.size(), 15u);  // a message input holds 15
    EXPECT_EQ(first[0].type, Message::BEAT);
    rig.block();
    const std::vector<Got> second = taken(rig.notes);
    std::vector<Got> all(first.begin() + 1, first.end());
    all.insert(all.end(), second.begin(), second.end());
    ASSERT_EQ(all.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(all[i], (Got{Message::NOTE_ON, 40 + i, 1 + i})) << i;
    // The pedal came after the chord, in order: the note off of 40 it holds is not sent.
    rig.block();
    EXPECT_TRUE(taken(rig.notes).empty());
    EXPECT_EQ(rig.inbox.waiting(), 0u);
    EXPECT_EQ(rig.inbox.dropped(), 0);
}

TEST(MidiMapper, TheSustainPedalHoldsReleasesUntilItIsLifted) {
    Rig rig;
    rig.build();
    rig.block({noteOn(60, 90), noteOn(64, 90), control(64, 100), noteOff(60), noteOff(64)});
    EXPECT_EQ(taken(rig.notes), (std::vector<Got>{{Message::NOTE_ON, 60, 90}, {Message::NOTE_ON, 64, 90}}));
    // Struck again under the pedal: the held note ends first; a key still down when the pedal
    // lifts keeps sounding.
    rig.block({noteOn(60, 70)});
    EXPECT_EQ(taken(rig.notes), (std::vector<Got>{{Message::NOTE_OFF, 60, 0}, {Message::NOTE_ON, 60, 70}}));
    rig.block({control(64, 0)});
    EXPECT_EQ(taken(rig.notes), (std::vector<Got>{{Message::NOTE_OFF, 64, 0}}));
    rig.block({noteOff(60)});
    EXPECT_EQ(taken(rig.notes), (std::vector<Got>{{Message::NOTE_OFF, 60, 0}}));
    // More releases than a block holds go out over two blocks; all notes off ends held keys too.
    std::vector<MidiMessage> many{control(64, 127)};
    for (int i = 0; i < 20; ++i) many.push_back(noteOn(30 + i, 50));
    for (int i = 0; i < 18; ++i) many.push_back(noteOff(30 + i));
    rig.block(many);
    rig.block();
    taken(rig.notes);
    rig.block({control(123, 0)});
    EXPECT_EQ(taken(rig.notes).size(), 15u);
    rig.block();
    const std::vector<Got> rest = taken(rig.notes);
    ASSERT_EQ(rest.size(), 5u);
    EXPECT_EQ(rest.back(), (Got{Message::NOTE_OFF, 49, 0}));
}

TEST(MidiMapper, ChannelsGoToTheirInstrumentsAndBendTheOnesThatTakeIt) {
    Rig rig;
    audio::MessageData bass;
    rig.map.channels.push_back({9, &bass});
    rig.map.bends.push_back({&bass, 12.0f});
    rig.build();
    rig.block({noteOn(36, 80, 9), noteOn(72, 80, 0), {0xE9, 0x00, 0x60}, {0xE0, 0x00, 0x60}, {0xE9, 0x00, 0x00}});
    EXPECT_EQ(taken(rig.notes), (std::vector<Got>{{Message::NOTE_ON, 72, 80}}));
    std::vector<float> bends;
    bass.forEach([&](const Message& m) {
        if (m.type == Message::PITCH_BEND) bends.push_back(m.aFloat());
    });
    // 0x60 << 7 is 4096 above the middle: half way up, 6 of 12 semitones; 0 is all the way down.
    EXPECT_EQ(bends, (std::vector<float>{6.0f, -12.0f}));
}

TEST(MidiMapper, ControllersMoveTheirInputBetweenMinAndMax) {
    Rig rig;
    Track linear, exponential;
    linear.data = std::make_unique<audio::FloatData>();
    exponential.data = std::make_unique<audio::FloatData>();
    rig.map.controllers.push_back({1, &linear, -1.0f, 3.0f, false});
    rig.map.controllers.push_back({74, &exponential, 100.0f, 10000.0f, true});
    rig.build();
    struct Case {
        int number;
        int value;
        Track* track;
        float expected;
    };
    // clang-format off
    const Case cases[] = {
        {1, 0, &linear, -1.0f}, {1, 127, &linear, 3.0f}, {1, 254 / 4, &linear, -1.0f + 4.0f * 63 / 127},
        {74, 0, &exponential, 100.0f}, {74, 127, &exponential, 10000.0f},
        {74, 127 / 2, &exponential, static_cast<float>(100.0 * std::pow(100.0, 63.0 / 127.0))},
    };
    // clang-format on
    for (const Case& c : cases) {
        rig.block({control(c.number, c.value, c.number == 1 ? 0 : 5)});
        EXPECT_NEAR(c.track->data->value, c.expected, std::fabs(c.expected) * 1e-5f) << c.number << " at " << c.value;
    }
    EXPECT_TRUE(taken(rig.notes).empty());
}

}  // namespace
}  // namespace patch
