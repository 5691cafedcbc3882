// The graph machinery: connecting pins with type checks, pull order and feedback, unsatisfied
// inputs, forwards, parameter conversion and the exact error messages.
#include "audio/audiomodule.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "audio/errors.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"
#include "audio/testmodules.h"

namespace audio {
namespace {

using support::Counter;
using support::firstSample;
using support::Gain;
using support::Sum;

// OUT (stereo) only; used to present a type the audio inputs do not accept.
class StereoSource final : public AudioModule {
public:
    StereoSource() : AudioModule("StereoSource") {}
    // The static_cast is unchecked; it holds because the pin below is declared STEREO, so a change
    // of that type must change the cast as well.
    void process() override { static_cast<StereoAnalogData&>(*out.data()).left.fill(1.0f); }
    OutputPin out{*this, "OUT", AudioDataType::STEREO};
};

TEST(AudioModule, ChainRunsDepthFirstOncePerBlock) {
    Counter source(10.0f);
    Gain gain;
    Sum sum;
    // Connects through the lookup by name, while the sum below uses its pin members directly; both
    // routes end at the same pin objects.
    gain.input("IN").connect(source.output("OUT").data());
    gain.setParameter("GAIN", Parameter::real(2.0f));
    sum.a.connect(gain.out.data());
    sum.b.connect(source.out.data());  // the source is read twice but must run once

    // In block 1 the source gives 11, the gain doubles it to 22 and the sum adds both: 33, which
    // is 11 * 3.
    for (int t = 0; t < 3; ++t) {
        sum.processBlock(t);
        sum.processBlock(t);  // the sink itself runs again, but upstream is already done
        EXPECT_EQ(source.runs, t + 1);
        EXPECT_EQ(gain.runs, t + 1);
        EXPECT_EQ(sum.runs, 2 * (t + 1));
        EXPECT_FLOAT_EQ(firstSample(sum.out), (10.0f + t) * 3.0f);
    }
    // The output carries the number of the last block written to it, here the final t of the loop.
    EXPECT_EQ(sum.out.data()->time, 2);
    EXPECT_GT(sum.cycles(), 0.0f) << "the cost of process() is measured";
}

// A step runs under its module's lock, except on a thread inside an Unshared scope (an offline
// render's own), and again once the scope (nested or not) is over; other threads keep locking.
TEST(AudioModule, StepsInsideAnUnsharedScopeTakeNoLock) {
    struct Probe final : AudioModule {
        Probe() : AudioModule("Probe") {}
        // Reads the lock from inside the step, so each entry tells whether this module's own lock
        // was held while its process() ran.
        void process() override { locked.push_back(lock.isLocked()); }
        OutputPin out{*this, "OUT", AudioDataType::AUDIO};
        std::vector<bool> locked;
    } probe;
    int t = 0;
    probe.processBlock(t++);
    {
        const AudioModule::Unshared outer;
        probe.processBlock(t++);
        {
            const AudioModule::Unshared inner;
            probe.processBlock(t++);
        }
        probe.processBlock(t++);
        // The thread starts while the outer scope is alive, yet it must still lock, so the scope
        // belongs to a thread and not to the process. Joining at once keeps t and the plain vector
        // free of concurrent access.
        std::thread([&] { probe.processBlock(t++); }).join();
    }
    probe.processBlock(t++);
    // In order: before the scope, in the outer, in the inner, back in the outer, on the other
    // thread, after the scope. The fourth entry is the nesting check: ending the inner scope must
    // not switch locking back on while the outer one lasts.
    EXPECT_EQ(probe.locked, (std::vector<bool>{true, false, false, false, true, true}));
}

TEST(AudioModule, ChainFarLongerThanTheThreadStackAllowsRunsInOrder) {
    // Recursing once per module, 100,000 modules in a line overflow an 8 MB stack.
    constexpr int length = 100000;
    Counter source(1.0f);
    std::vector<std::unique_ptr<Gain>> chain;
    chain.reserve(length);
    for (int i = 0; i < length; ++i) {
        // Each module is allocated on its own because links are held as plain pointers to pins and
        // their data, so a module must keep its address once it is connected.
        chain.push_back(std::make_unique<Gain>());
        chain.back()->in.connect(i == 0 ? source.out.data() : chain[i - 1]->out.data());
    }
    // All the other gains keep their default of 1, so the end of the chain reads 3 in block 0 and
    // 6 in block 1. The factor in the middle shows that the signal really passed through the whole
    // line.
    chain[length / 2]->setParameter("GAIN", Parameter::real(3.0f));
    for (int t = 0; t < 2; ++t) {
        chain.back()->processBlock(t);
        EXPECT_EQ(source.runs, t + 1);
        EXPECT_EQ(chain.front()->runs, t + 1);
        EXPECT_EQ(chain[length / 2]->runs, t + 1);
        EXPECT_FLOAT_EQ(firstSample(chain.back()->out), (1.0f + t) * 3.0f);
    }
}

TEST(AudioModule, FeedbackLoopReadsThePreviousBlock) {
    // sum = counter + gain(sum): the gain, reached from the sum, reads the sum's previous block.
    Counter counter(1.0f);
    Sum sum;
    Gain gain;
    sum.a.connect(counter.out.data());
    sum.b.connect(gain.out.data());
    gain.in.connect(sum.out.data());

    float expected = 0.0f;
    for (int t = 0; t < 4; ++t) {
        // The sum is still being computed when the gain reads it, so the gain sees what the last
        // block left there, and zero in the first. The sums run 1, 3, 6, 10 while the gain gives
        // 0, 1, 3, 6.
        const float previous = expected;
        sum.processBlock(t);
        expected = (1.0f + t) + previous;
        // Being reached again through the loop must not start the sum a second time within the
        // same block.
        EXPECT_EQ(sum.runs, t + 1);
        EXPECT_EQ(gain.runs, t + 1);
        EXPECT_FLOAT_EQ(firstSample(gain.out), previous);
        EXPECT_FLOAT_EQ(firstSample(sum.out), expected);
    }
}

TEST(AudioModule, UnsatisfiedInputGivesZerosWithoutProcessing) {
    Counter counter(5.0f);
    Gain gain;
    gain.in.connect(counter.out.data());
    gain.processBlock(0);
    EXPECT_FLOAT_EQ(firstSample(gain.out), 5.0f);

    gain.in.disconnect();
    EXPECT_FALSE(gain.in.satisfied());
    gain.processBlock(1);
    EXPECT_EQ(gain.runs, 1) << "process must not run without its input";
    EXPECT_EQ(counter.runs, 1);
    // The buffer held 5 after block 0, so it has to be overwritten: skipping process() alone would
    // keep repeating the old block.
    for (float v : static_cast<AnalogData&>(*gain.out.data()).samples) ASSERT_EQ(v, 0.0f);
    // The silent block is still stamped with its time, as a processed one would be.
    EXPECT_EQ(gain.out.data()->time, 1);

    Gain optional(true);
    EXPECT_TRUE(optional.in.satisfied());
    optional.processBlock(0);
    EXPECT_EQ(optional.runs, 1) << "a VOID input may stay unconnected";
}

TEST(AudioModule, ConnectionErrorsLeaveThePinUnchanged) {
    Counter counter;
    StereoSource stereo;
    Gain gain;
    gain.in.connect(counter.out.data());
    // The catch is written out, here and in later tests, because the exact message matters; FAIL()
    // returns from the test if nothing is thrown.
    try {
        gain.in.connect(stereo.out.data());
        FAIL() << "connecting stereo to an audio input must fail";
    } catch (const BadInputTypeError& e) {
        EXPECT_STREQ(e.what(), "Bad input type for Gain::IN : audio expected");
    }
    // Both ends of the link are checked: the input keeps its old data, that data still lists the
    // input, and the refused source has gained no listener.
    EXPECT_EQ(gain.in.data(), counter.out.data());
    EXPECT_EQ(counter.out.data()->listeners, std::vector<InputPin*>{&gain.in});
    EXPECT_TRUE(stereo.out.data()->listeners.empty());

    Gain optional(true);
    try {
        optional.in.connect(stereo.out.data());
        FAIL();
    } catch (const BadInputTypeError& e) {
        EXPECT_STREQ(e.what(), "Bad input type for Gain::IN : audio | void expected");
    }
}

TEST(AudioModule, ReconnectMovesTheListener) {
    Counter a, b;
    Gain gain;
    gain.in.connect(a.out.data());
    gain.in.connect(b.out.data());
    EXPECT_TRUE(a.out.data()->listeners.empty());
    EXPECT_EQ(b.out.data()->listeners, std::vector<InputPin*>{&gain.in});
    EXPECT_EQ(gain.in.typeDisplay(), "audio");
    gain.in.disconnect();
    EXPECT_TRUE(b.out.data()->listeners.empty());
    // The display names the types a pin accepts, not what is plugged in, so it reads the same
    // connected and disconnected.
    EXPECT_EQ(gain.in.typeDisplay(), "audio");
    Gain optional(true);
    EXPECT_EQ(optional.in.typeDisplay(), "audio | void");
    EXPECT_EQ(optional.out.typeDisplay(), "audio");
}

TEST(AudioModule, DisconnectingAnOutputDetachesEveryListener) {
    Counter counter;
    Gain strict;
    Gain optional(true);
    Sum sum;
    strict.in.connect(counter.out.data());
    optional.in.connect(counter.out.data());
    sum.a.connect(counter.out.data());
    // Cutting from the output side has to clear the pointer held in every input as well as the
    // listener list itself.
    counter.out.disconnect();
    EXPECT_TRUE(counter.out.data()->listeners.empty());
    EXPECT_EQ(strict.in.data(), nullptr);
    EXPECT_EQ(optional.in.data(), nullptr);
    EXPECT_EQ(sum.a.data(), nullptr);
    EXPECT_FALSE(strict.in.satisfied());
    EXPECT_TRUE(optional.in.satisfied());
    EXPECT_FALSE(sum.a.satisfied());
}

TEST(AudioModule, DisconnectingAForwardingOutputDetachesOnlyItsOwnListeners) {
    // A composite exposes an inner module's output by forwarding to it; disconnecting the outer
    // pin must not cut the inner module's own listeners.
    Counter inner, outer;
    Gain readsInner, readsOuter;
    outer.out.forwardTo(inner.out);
    readsInner.in.connect(inner.out.data());
    readsOuter.in.connect(outer.out.data());

    outer.out.disconnect();
    EXPECT_EQ(readsOuter.in.data(), nullptr);
    // After forwarding, data() still returns the outer pin's own data with its own listeners;
    // source() is the call that follows the forward.
    EXPECT_TRUE(outer.out.data()->listeners.empty());
    EXPECT_EQ(readsInner.in.data(), inner.out.data());
    EXPECT_EQ(inner.out.data()->listeners, std::vector<InputPin*>{&readsInner.in});
}

TEST(AudioModule, DestroyingEitherEndLeavesNoDanglingLink) {
    Gain gain;
    {
        // The source dies first here, so its data must clear the pointer in the gain's input; the
        // next block then finds an unsatisfied input and does not run process().
        Counter counter;
        gain.in.connect(counter.out.data());
    }
    EXPECT_EQ(gain.in.data(), nullptr);
    gain.processBlock(0);
    EXPECT_EQ(gain.runs, 0);

    Counter counter;
    {
        // Now the reader dies first, and its pin must take itself off the listener list, or the
        // counter would keep a pointer to a destroyed pin.
        Gain reader;
        reader.in.connect(counter.out.data());
    }
    EXPECT_TRUE(counter.out.data()->listeners.empty());

    // A value fed by hand, with no module behind it, may also go first.
    Gain late;
    {
        AnalogData constant;
        late.in.connect(&constant);
    }
    EXPECT_EQ(late.in.data(), nullptr);
}

TEST(AudioModule, PinLookupIsExact) {
    Gain gain;
    EXPECT_EQ(&gain.input("IN"), &gain.in);
    // The result is a position in the list that was passed in; OUT is the first output, hence 0.
    EXPECT_EQ(gain.findPin("OUT", gain.outputs), 0u);
    try {
        gain.input("in");
        FAIL();
    } catch (const NoSuchPinError& e) {
        // The first "in" of the message is the requested name, refused because lookup is
        // case-sensitive.
        EXPECT_STREQ(e.what(), "No pin named in in Gain");
    }
    // IN does exist, but only among the inputs, and output() does not search those.
    EXPECT_THROW(gain.output("IN"), NoSuchPinError);
}

TEST(AudioModule, ForwardsFollowChainsAndRejectBadLinks) {
    Counter counter;
    Gain inner, outer;
    Sum sum;
    inner.in.connect(counter.out.data());
    outer.in.forwardTo(inner.in);
    // The outer input has no connection of its own; source() follows the forward to the inner pin
    // and returns what that one reads.
    EXPECT_EQ(outer.in.source(), counter.out.data());
    EXPECT_EQ(outer.in.typeDisplay(), "audio");

    // An output standing for an inner output hands out the inner data.
    outer.out.forwardTo(inner.out);
    EXPECT_EQ(outer.out.source(), inner.out.data());

    StereoSource stereo;
    try {
        outer.out.forwardTo(stereo.out);
        FAIL();
    } catch (const LinkIsImpossible& e) {
        EXPECT_STREQ(e.what(), "Gain::OUT cannot be linked to StereoSource::OUT");
    }
    EXPECT_THROW(sum.a.forwardTo(counter.out), LinkIsImpossible);
    // The outer input already forwards to the inner one, so this link would close a circle that
    // following the forwards could never leave.
    EXPECT_THROW(inner.in.forwardTo(outer.in), LinkIsImpossible) << "a loop of forwards";
    EXPECT_THROW(inner.in.forwardTo(inner.in), LinkIsImpossible);
    // The refused links left no trace: the inner input still forwards nowhere.
    EXPECT_EQ(inner.in.forward(), nullptr);
}

TEST(AudioModule, ParametersConvertAndReportErrors) {
    Gain gain;
    EXPECT_FLOAT_EQ(gain.gain, 1.0f) << "defaults are applied at construction";
    EXPECT_EQ(gain.mode, "linear");
    EXPECT_EQ(gain.size, 4);

    // The text parses as an INTEGER, which a FLOAT parameter accepts and stores as a real, as the
    // next check shows.
    gain.setParameter("GAIN", Parameter::parse("3"));
    EXPECT_EQ(gain.parameterValue(0), Parameter::real(3.0f));
    gain.setParameter("SIZE", Parameter::parse("-12"));
    EXPECT_EQ(gain.size, -12);

    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // Only widening from INTEGER to FLOAT is allowed: 2.5 is not rounded to fit SIZE, and 7 is not
    // turned into text for MODE. Names are case-sensitive too.
    const Case errors[] = {
        {"GAIN", "loud", "Parameter GAIN in Gain is of type FLOAT, not STRING"},
        {"SIZE", "2.5", "Parameter SIZE in Gain is of type INTEGER, not FLOAT"},
        {"MODE", "7", "Parameter MODE in Gain is of type STRING, not INTEGER"},
        {"gain", "1", "No parameter named gain in Gain"},
    };
    for (const Case& c : errors) {
        SCOPED_TRACE(c.text);
        try {
            gain.setParameter(c.name, Parameter::parse(c.text));
            FAIL() << "expected an error";
        } catch (const AudioError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_FLOAT_EQ(gain.gain, 3.0f) << "a refused value changes nothing";
    EXPECT_EQ(gain.findParameter("MODE"), 1);
}

TEST(AudioModule, ParameterParsing) {
    struct Case {
        const char* text;
        Parameter expected;
    };
    // A number must take up the whole text, so a unit or a leading space makes it a string.
    // 2147483647 is the largest 32-bit int; one more falls over to a float. A point or an exponent
    // gives a real even when the value is whole, as in 1e3.
    const Case cases[] = {
        {"3", Parameter::integer(3)},
        {"-40", Parameter::integer(-40)},
        {"2147483647", Parameter::integer(2147483647)},
        {"2147483648", Parameter::real(2147483648.0f)},
        {"0.25", Parameter::real(0.25f)},
        {"1e3", Parameter::real(1000.0f)},
        {"-.5", Parameter::real(-0.5f)},
        {"440Hz", Parameter::string("440Hz")},
        {" 3", Parameter::string(" 3")},
        {"", Parameter::string("")},
        {"nan", Parameter::string("nan")},
        {"inf", Parameter::string("inf")},
        {"sine", Parameter::string("sine")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parameter::parse(c.text), c.expected);
    }
}

TEST(AudioModule, FlagsNaNAndDenormalOutput) {
    Counter counter;
    Gain gain;
    gain.in.connect(counter.out.data());
    // The smallest normal float is about 1.18e-38, so 1e-40 can only be held as a denormal.
    gain.setParameter("GAIN", Parameter::real(1e-40f));
    gain.processBlock(0);  // 0 * tiny: still clean
    EXPECT_FALSE(gain.denormalSeen());
    gain.processBlock(1);  // 1 * 1e-40: denormal
    EXPECT_TRUE(gain.denormalSeen());
    EXPECT_FALSE(gain.nanSeen());
    gain.setParameter("GAIN", Parameter::real(std::numeric_limits<float>::infinity()));
    // The counter gives 2 here, and 2 * inf is inf, which is not NaN and must not raise that flag.
    gain.processBlock(2);
    EXPECT_FALSE(gain.nanSeen());
    counter.out.disconnect();
    // A gain with no input puts out zeros, which supplies the 0 for 0 * inf, a product that IEEE
    // arithmetic defines as NaN.
    Gain zero;
    gain.in.connect(zero.out.data());
    gain.processBlock(3);  // 0 * inf
    EXPECT_TRUE(gain.nanSeen());
    gain.setParameter("GAIN", Parameter::real(1.0f));
    // This block is 0 * 1, an ordinary zero, so a flag that is still set can only come from the
    // block before.
    gain.processBlock(4);
    EXPECT_TRUE(gain.nanSeen()) << "the flags are never cleared";
    EXPECT_EQ(gain.label(), "Gain");
}

}  // namespace
}  // namespace audio
