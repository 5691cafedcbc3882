// Data objects: message ring capacity, NaN/denormal detection, listener bookkeeping, the factory
// and the pull step.
#include "audio/audiodata.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "audio/testmodules.h"

namespace audio {
namespace {

TEST(MessageData, HoldsFifteenMessagesAndClearKeepsRingPosition) {
    MessageData queue;
    for (int i = 0; i < 16; ++i) queue.push(Message::withInts(Message::NOTE_ON, i, 100));
    std::vector<int> seen;
    queue.forEach([&](const Message& m) { seen.push_back(m.aInt()); });
    ASSERT_EQ(seen.size(), 15u) << "the 16th push must be dropped";
    // Values 0 to 14 in order show that a full ring refuses the newest message. Had it overwritten
    // the oldest instead, the list would begin at 1.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(seen[i], i);

    queue.clear();
    EXPECT_EQ(queue.size(), 0);
    int calls = 0;
    queue.forEach([&](const Message&) { ++calls; });
    EXPECT_EQ(calls, 0) << "forEach on an empty queue makes no call";

    // After clear the ring continues where it was and 15 fit again, wrapping around.
    const std::int32_t start = queue.readIndex;
    // The payloads 100 to 114 fill the queue again, which leaves no room for the VOICE_STOP after
    // them. If that message were stored, it would be visited last and forEach would answer false.
    for (int i = 0; i < 15; ++i) queue.push(Message::withFloats(Message::VOICE_START, 100.0f + i, 0.5f));
    queue.push(Message::withFloats(Message::VOICE_STOP, 0.0f));
    // Pushing, even when refused, must not move the read position. A ring that made room by
    // advancing it would lose its oldest message.
    EXPECT_EQ(queue.readIndex, start);
    seen.clear();
    const bool last = queue.forEach([&](const Message& m) {
        seen.push_back(static_cast<int>(m.aFloat()));
        return m.type == Message::VOICE_START;
    });
    ASSERT_EQ(seen.size(), 15u);
    EXPECT_EQ(seen.front(), 100);
    EXPECT_EQ(seen.back(), 114);
    EXPECT_TRUE(last) << "forEach answers the last callback result";
}

TEST(MessageData, DefaultMessageHoldsNaNWords) {
    const Message m;
    EXPECT_EQ(m.type, 0);
    // NaN is unequal to itself, so EXPECT_EQ could not check these words.
    EXPECT_TRUE(std::isnan(m.aFloat()));
    EXPECT_TRUE(std::isnan(m.bFloat()));
}

TEST(AudioData, NaNAndDenormalDetection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Below the smallest normal float, about 1.18e-38, so it can only be stored as a denormal.
    const float denormal = 1e-40f;
    struct Case {
        const char* what;
        float value;
        int index;
        bool nanExpected;
        bool denormalExpected;
    };
    // The values sit on the edges of the float format: 8388607 is 2^23 - 1, so that many steps of
    // denorm_min give the largest denormal, one step below min(). The pattern 0x7f800001 is one
    // above infinity's 0x7f800000. Indexes 0 and 63 catch a scan that leaves out either of them.
    const Case cases[] = {
        {"zeros", 0.0f, 0, false, false},
        {"negative zero", -0.0f, 5, false, false},
        {"smallest normal", std::numeric_limits<float>::min(), 63, false, false},
        {"denormal first", denormal, 0, false, true},
        {"negative denormal last", -denormal, 63, false, true},
        {"largest denormal", std::numeric_limits<float>::denorm_min() * 8388607.0f, 31, false, true},
        {"NaN", nan, 10, true, false},
        {"negative NaN last", -nan, 63, true, false},
        {"NaN with the smallest mantissa", std::bit_cast<float>(0x7f800001u), 0, true, false},
        {"infinity is not NaN", std::numeric_limits<float>::infinity(), 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalogData mono;
        mono.samples[c.index] = c.value;
        EXPECT_EQ(mono.hasNaN(), c.nanExpected);
        EXPECT_EQ(mono.hasDenormal(), c.denormalExpected);
        StereoAnalogData stereo;
        // The left channel stays at zero, so a check that looks at the left samples alone fails
        // here.
        stereo.right[c.index] = c.value;
        EXPECT_EQ(stereo.hasNaN(), c.nanExpected);
        EXPECT_EQ(stereo.hasDenormal(), c.denormalExpected);
        FloatData control;
        control.value = c.value;
        EXPECT_EQ(control.hasNaN(), c.nanExpected);
        EXPECT_EQ(control.hasDenormal(), c.denormalExpected);
    }
    MessageData messages;
    // A default message carries NaN words, yet the queue must not report them as a NaN in the
    // signal.
    messages.push(Message{});
    EXPECT_FALSE(messages.hasNaN());
}

TEST(AudioData, ListenersAreUniqueAndKeepOrder) {
    support::Gain g1, g2, g3;
    AnalogData d;
    EXPECT_TRUE(d.addListener(&g1.in));
    // A duplicate is refused with false and leaves the list as it was; removing an absent pin
    // answers false in the same way.
    EXPECT_FALSE(d.addListener(&g1.in));
    EXPECT_TRUE(d.addListener(&g2.in));
    EXPECT_TRUE(d.addListener(&g3.in));
    EXPECT_EQ(d.listeners, (std::vector<InputPin*>{&g1.in, &g2.in, &g3.in}));
    EXPECT_TRUE(d.removeListener(&g2.in));
    EXPECT_FALSE(d.removeListener(&g2.in));
    EXPECT_EQ(d.listeners, (std::vector<InputPin*>{&g1.in, &g3.in}));
}

TEST(AudioDataFactory, CreatesClearedDataOfEachKind) {
    struct Case {
        AudioDataType type;
        bool created;
    };
    const Case cases[] = {
        {AudioDataType::AUDIO, true},
        {AudioDataType::STEREO, true},
        {AudioDataType::FLOAT, true},
        {AudioDataType::MESSAGE, true},
        {AudioDataType::INTEGER, false},
        {AudioDataType::VOID, false},
        {static_cast<AudioDataType>(12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bits(c.type));
        const auto data = AudioDataFactory::create(c.type, nullptr);
        ASSERT_EQ(data != nullptr, c.created);
        // Null is the factory's answer for a type it cannot create, so there are no fields left to
        // check.
        if (!data) continue;
        EXPECT_EQ(data->type, c.type);
        // Block numbers start at 0, so -1 makes the first update(0) count as a new block.
        EXPECT_EQ(data->time, -1);
        EXPECT_TRUE(data->listeners.empty());
        EXPECT_EQ(data->owner, nullptr);
    }
    const auto stereo = AudioDataFactory::create(AudioDataType::STEREO, nullptr);
    for (float v : static_cast<StereoAnalogData&>(*stereo).right) ASSERT_EQ(v, 0.0f);
}

TEST(AudioData, UpdateRunsTheOwnerOncePerBlock) {
    support::Counter counter;
    AudioData& d = *counter.out.data();
    EXPECT_EQ(d.owner, &counter.out);
    d.update(-1);
    EXPECT_EQ(counter.runs, 0) << "time is already -1";
    d.update(0);
    d.update(0);
    EXPECT_EQ(counter.runs, 1);
    EXPECT_EQ(d.time, 0);
    // Jumping from block 0 to 5 runs the owner once, not once for each block in between.
    d.update(5);
    EXPECT_EQ(counter.runs, 2);
    EXPECT_EQ(d.time, 5);
    d.update(3);
    EXPECT_EQ(counter.runs, 2) << "time only grows";

    // Without an owner there is nothing to run, and update only moves the time forward.
    FloatData constant;
    constant.update(7);
    EXPECT_EQ(constant.time, 7);
}

}  // namespace
}  // namespace audio
