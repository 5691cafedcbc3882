// The constant source: its default and argument, its label, and a value set from another thread
// reaching the output at a block boundary.
#include "audio/modules/variable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "audio/audiodata.h"
#include "audio/inputpin.h"
#include "audio/modulefactory.h"

namespace audio::modules {
namespace {

float output(const Variable& v) { return static_cast<const FloatData&>(*v.out.data()).value; }

TEST(Variable, ValueParameterLabelAndOutput) {
    struct Case {
        std::vector<std::string> arguments;
        float value;
        const char* label;
    };
    // clang-format off
    const Case cases[] = {
        {{}, 0.0f, "  0"},
        {{"0.5"}, 0.5f, "0.5"},
        {{"64"}, 64.0f, " 64"},
        {{"1234.5"}, 1234.5f, "1.23e+03"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto module = ModuleFactory::create("Variable", c.arguments);
        auto& v = static_cast<Variable&>(*module);
        v.processBlock(0);
        EXPECT_EQ(output(v), c.value);
        EXPECT_EQ(v.label(), c.label);
        EXPECT_EQ(v.parameterValue(0), Parameter::real(c.value));
    }
    Variable v;
    v.processBlock(0);
    v.setValue(3.0f);
    EXPECT_EQ(output(v), 0.0f) << "the output changes only with the next block";
    v.processBlock(1);
    EXPECT_EQ(output(v), 3.0f);
    v.processBlock(2);
    EXPECT_EQ(output(v), 3.0f) << "held";
}

TEST(Variable, ReadersPulledBlockByBlockSeeEachNewValueOnce) {
    // Between changes the pull passes over the Variable; its value still arrives with the next
    // block, and its output counts as brought up to every block.
    const auto adder = ModuleFactory::create("Adder", {"1"});
    Variable v(2.0f);
    adder->input("CH0").connect(v.out.data());
    const auto sum = [&] { return static_cast<const FloatData&>(*adder->output("OUT").data()).value; };
    // clang-format off
    const struct {
        float set;  // NaN: leave the value alone
        float expected;
    } steps[] = {
        {NAN, 2.0f},
        {NAN, 2.0f},
        {5.0f, 5.0f},
        {NAN, 5.0f},
        {-1.0f, -1.0f},
        {-1.0f, -1.0f},
        {NAN, -1.0f},
    };
    // clang-format on
    std::int32_t t = 0;
    for (const auto& step : steps) {
        if (!std::isnan(step.set)) v.setValue(step.set);
        adder->processBlock(t);
        EXPECT_EQ(sum(), step.expected) << "block " << t;
        EXPECT_EQ(v.out.data()->time, t) << "block " << t;
        ++t;
    }
    EXPECT_FALSE(v.nanSeen());
}

// Run under ThreadSanitizer with the other concurrency tests: the reader's pull passes over the
// Variable without its locks while nothing is new, and takes the value when there is.
TEST(Concurrency, VariableSetFromAnotherThreadReachesItsReaderWhole) {
    const auto adder = ModuleFactory::create("Adder", {"1"});
    Variable v;
    adder->input("CH0").connect(v.out.data());
    const auto sum = [&] { return static_cast<const FloatData&>(*adder->output("OUT").data()).value; };
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i <= 100000; ++i) v.setValue(static_cast<float>(i));
        done.store(true);
    });
    float last = 0.0f;
    std::int32_t t = 0;
    for (; !done.load() || t < 2; ++t) {
        adder->processBlock(t);
        // EXPECT and leave the loop: the writer must be joined before the test ends.
        EXPECT_GE(sum(), last) << "values only grow";
        if (sum() < last) break;
        last = sum();
    }
    writer.join();
    adder->processBlock(t);
    EXPECT_EQ(sum(), 100000.0f);
    EXPECT_EQ(v.out.data()->time, t);
}

}  // namespace
}  // namespace audio::modules
