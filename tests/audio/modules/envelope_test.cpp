// The control-rate envelope: its timing in blocks with the default segment times, the sustain it
// settles on, the release, and a retrigger that rises from where the value is.
#include "audio/modules/envelope.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/audiodata.h"
#include "audio/modules/messagefixture.h"

namespace audio::modules {
namespace {

using support::MessageFeed;
using support::plain;

// Steps an envelope one block at a time and checks its single output value against slopes worked
// out by hand. The feed writes messages to the envelope's message input, block() runs the next
// block with them, and value() reads what that block left. The feed is built from env.cmd, so env
// has to be declared before it. Segments move by 1000 / (ms * 44100) per block and stop on their
// target.
struct EnvelopeTest : ::testing::Test {
    Envelope env;
    MessageFeed feed{env.cmd};
    int t = 0;

    float value() const { return static_cast<const FloatData&>(*env.out.data()).value; }
    // Runs one block with the given messages and answers the value.
    float block(std::initializer_list<Message> messages = {}) {
        // Set on every call, so an empty list clears the ring and a message acts in one block
        // only.
        feed.set(messages);
        env.processBlock(t++);
        return value();
    }
};

TEST_F(EnvelopeTest, DefaultTimesInBlocks) {
    const float attackStep = 1000.0f / (5.0f * 44100.0f);
    const float decayStep = 1000.0f / (20.0f * 44100.0f);
    EXPECT_EQ(block(), 0.0f) << "idle until started";
    EXPECT_NEAR(block({plain(Message::START)}), attackStep, 1e-7f);
    // The START block already took the first step, so the count begins at 1.
    int blocks = 1;
    while (value() < 1.0f && blocks < 1000) {
        block();
        ++blocks;
    }
    EXPECT_EQ(blocks, 221) << "5 ms attack: 220.5 steps of " << attackStep;
    EXPECT_EQ(env.stage(), Envelope::DECAY);
    EXPECT_NEAR(block(), 1.0f - decayStep, 1e-6f);
    // One decay step is done above; 705 more make 706, the first whole count past 705.6.
    for (int i = 0; i < 705; ++i) block();
    EXPECT_FLOAT_EQ(value(), 0.2f) << "0.8 of decay takes 705.6 steps";
    EXPECT_EQ(env.stage(), Envelope::SUSTAIN);
    EXPECT_FLOAT_EQ(block(), 0.2f);
    EXPECT_NEAR(block({plain(Message::RELEASE)}), 0.2f - 1000.0f / (50.0f * 44100.0f), 1e-6f);
    // 0.2 falls in 441 steps of 1/2205; with the one above this makes 442, one spare for rounding.
    for (int i = 0; i < 441; ++i) block();
    EXPECT_EQ(value(), 0.0f);
    EXPECT_EQ(env.stage(), Envelope::IDLE);
}

TEST_F(EnvelopeTest, RetriggerRisesFromTheCurrentValue) {
    block({plain(Message::BEAT)});
    // 221 blocks of attack and 80 of decay leave the value near 0.91, so the release starts well
    // above 0.
    for (int i = 0; i < 300; ++i) block();
    const float before = block({plain(Message::RELEASE)});
    for (int i = 0; i < 10; ++i) block();
    const float released = value();
    ASSERT_LT(released, before);
    ASSERT_GT(released, 0.0f);
    EXPECT_NEAR(block({plain(Message::START)}), released + 1000.0f / (5.0f * 44100.0f), 1e-6f);
}

TEST_F(EnvelopeTest, InputsOverrideDefaultsAndBadTimesStayFinite) {
    struct Case {
        float att, dec, sus;
        float afterOneBlock, afterTwoBlocks;
    };
    // The 0.01 ms attack has a step of 1000 / 441, about 2.27, which is cut off at 1.
    const Case cases[] = {
        {0.0f, 0.0f, 0.5f, 1.0f, 0.5f},  // zero times jump
        {-5.0f, NAN, 0.3f, 1.0f, 0.3f},  // negative and NaN times jump
        {0.01f, 0.0f, NAN, 1.0f, 0.0f},  // one-block attack; NaN sustain reads 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "att " << c.att << " dec " << c.dec << " sus " << c.sus);
        Envelope e;
        FloatData att, dec, sus;
        att.value = c.att;
        dec.value = c.dec;
        sus.value = c.sus;
        e.att.connect(&att);
        e.dec.connect(&dec);
        e.sus.connect(&sus);
        MessageFeed f{e.cmd};
        f.set({plain(Message::START)});
        e.processBlock(0);
        EXPECT_FLOAT_EQ(static_cast<const FloatData&>(*e.out.data()).value, c.afterOneBlock);
        f.set({});
        e.processBlock(1);
        EXPECT_FLOAT_EQ(static_cast<const FloatData&>(*e.out.data()).value, c.afterTwoBlocks);
    }
}

TEST_F(EnvelopeTest, OtherMessagesLeaveTheStage) {
    block({Message::withInts(Message::NOTE_ON, 60, 100), plain(Message::VOICE_STOP)});
    EXPECT_EQ(env.stage(), Envelope::IDLE);
    EXPECT_EQ(value(), 0.0f);
}

}  // namespace
}  // namespace audio::modules
