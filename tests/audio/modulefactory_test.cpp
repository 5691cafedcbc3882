// Creating modules by name: every registered module builds with its pins and defaults, arguments
// go to the declared parameters in order, and unknown names or surplus arguments are refused.
#include "audio/modulefactory.h"

#include <gtest/gtest.h>

#include "audio/errors.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"
#include "audio/testmodules.h"

namespace audio {
namespace {

TEST(ModuleFactory, CreatesEveryRegisteredModuleWithDefaults) {
    const auto names = ModuleFactory::names();
    // With an empty list the loop below would run no checks and the test would pass for nothing.
    ASSERT_FALSE(names.empty());
    // Equal neighbours also count as sorted, so this check alone does not rule out a name listed
    // twice.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto module = ModuleFactory::create(name);
        // The assertion guards the dereferences that follow. It also leaves the whole test, so the
        // names after a null module are not tried.
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->className(), name) << "the registry name is the class name";
        // Fails only when both lists are empty, so a module with outputs alone or inputs alone
        // passes.
        EXPECT_FALSE(module->outputs.empty() && module->inputs.empty()) << "a module without pins";
        for (const OutputPin* out : module->outputs) EXPECT_NE(out->data(), nullptr) << out->name();
    }
}

TEST(ModuleFactory, TripleFollowerHasStereoPins) {
    const auto follower = ModuleFactory::create("TripleFollower", {});
    EXPECT_EQ(follower->label(), "TripleFollower");
    EXPECT_EQ(follower->input("IN").typeDisplay(), "stereo");
    EXPECT_EQ(follower->output("OUT").typeDisplay(), "stereo");
}

TEST(ModuleFactory, RefusesUnknownNamesAndSurplusArguments) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    };
    // Lookup is case-sensitive, hence the lowercase spelling counts as unknown. An empty name gets
    // the same message, which then ends in the space after "named". The last case names a real
    // module that takes no parameters, so a single argument is already one too many.
    const Case cases[] = {
        {"Nope", {}, "No module named Nope"},
        {"triplefollower", {}, "No module named triplefollower"},
        {"", {}, "No module named "},
        {"TripleFollower", {"1"}, "Module TripleFollower accepts up to 0 arguments, not 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ModuleFactory::create(c.name, c.arguments);
            // FAIL returns from the test body, so a case that does not throw also ends the
            // remaining cases. An exception of a type other than AudioError passes the handler and
            // is reported by the test framework.
            FAIL() << "expected an error";
        } catch (const AudioError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ModuleFactory, ArgumentsGoToParametersInDeclarationOrder) {
    support::Gain gain;  // GAIN (FLOAT), MODE (STRING), SIZE (INTEGER)
    // Works on a module built directly, without a registry lookup; the name passed beside it
    // reappears in the refusal text checked below.
    ModuleFactory::applyArguments(gain, "Gain", {"2", "log"});
    EXPECT_FLOAT_EQ(gain.gain, 2.0f) << "integer text converted for a FLOAT parameter";
    EXPECT_EQ(gain.mode, "log");
    EXPECT_EQ(gain.size, 4) << "missing arguments keep the default";

    try {
        ModuleFactory::applyArguments(gain, "Gain", {"1", "a", "2", "3"});
        FAIL();
    } catch (const TooMuchArguments& e) {
        EXPECT_STREQ(e.what(), "Module Gain accepts up to 3 arguments, not 4");
    }
    // The text "loud" lands on GAIN, the first declared parameter, which is a FLOAT and cannot
    // take it.
    EXPECT_THROW(ModuleFactory::applyArguments(gain, "Gain", {"loud"}), BadArgumentForParameter);
}

}  // namespace
}  // namespace audio
