// docs/modules.md, the module reference, is what the built qlpatch prints from the factory with
// --list --markdown, and the factory describes every module and parameter it holds.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "audio/inputpin.h"
#include "audio/modulefactory.h"
#include "audio/outputpin.h"
#include "support/shell.h"
#include "support/tempdir.h"

namespace {

using support::readText;

std::string markdownFromTheBuild() {
    const std::string command = support::shellQuote(std::string(QL_BINARY_DIR) + "/qlpatch") + " --list --markdown";
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    // Non-fatal, so the output read so far is still returned to the caller.
    EXPECT_EQ(pclose(pipe), 0);
    return out;
}

TEST(ModuleReference, CommittedFileIsWhatTheBuildPrints) {
    const std::string generated = markdownFromTheBuild();
    // Without this, a pipe that failed to open and an absent document would both be empty and
    // compare equal.
    ASSERT_FALSE(generated.empty());
    // A plain comparison keeps both full texts out of the failure message.
    EXPECT_TRUE(generated == readText(std::string(QL_SOURCE_DIR) + "/docs/modules.md"))
        << "docs/modules.md is out of date: build/qlpatch --list --markdown > docs/modules.md";
}

// Every parameter, and every pin that carries numbers or messages rather than a signal (a float
// or message input or output), says which values it takes or gives.
TEST(ModuleReference, EveryModuleParameterAndControlPinIsDescribed) {
    const audio::AudioDataTypeSet control = audio::AudioDataType::FLOAT | audio::AudioDataType::MESSAGE;
    for (const std::string& name : audio::ModuleFactory::names()) {
        SCOPED_TRACE(name);
        EXPECT_GE(audio::ModuleFactory::summary(name).size(), 20u);
        const auto module = audio::ModuleFactory::create(name);
        for (const audio::ParameterInfo& parameter : module->parametersInfo()) {
            EXPECT_FALSE(parameter.range.empty()) << parameter.name;
        }
        for (const audio::InputPin* in : module->inputs) {
            if ((in->accepted & control) != 0) {
                EXPECT_STRNE(in->range(), "") << in->name();
            }
        }
        for (const audio::OutputPin* out : module->outputs) {
            if ((audio::bits(out->outputType) & control) != 0) {
                EXPECT_STRNE(out->range(), "") << out->name();
            }
        }
    }
}

}  // namespace
