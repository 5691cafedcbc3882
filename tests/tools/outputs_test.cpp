// What the tools write, as a user meets it: a picture that replaces the earlier one only once it
// is whole, never over the tool's own input, and standard output checked like any file, so that
// a full disk is an error naming the file and not a silent success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "demo/apprunner.h"
#include "support/oggfixture.h"
#include "support/smalldisk.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

std::string tool(const std::string& name) { return std::string(QL_BINARY_DIR) + "/" + name; }

const char* const CHART = "title Figures\npanel Frame times\nunit ms\nbar 4.5 post chain\nref 2 baseline\n";

// `command` run by sh, with its standard error (and only that) read back.
support::RunResult shell(const std::string& command) {
    return support::runProgram("/bin/sh", "-c " + support::shellQuote(command));
}

TEST(ToolOutputs, BenchchartNeverReplacesItsInput) {
    const support::TempDir dir;
    const std::string input = dir.write("chart.txt", CHART);
    const auto run =
        support::runProgram(tool("tools/benchchart"), support::shellQuote(input) + " " + support::shellQuote(input));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output,
              "benchchart: Cannot write " + input + ": it is the input " + input + "; name another output\n");
    EXPECT_EQ(support::readBytes(input).size(), std::string(CHART).size());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.folder()), {}), 1);
}

TEST(ToolOutputs, BenchchartOnAFullDiskKeepsTheEarlierChart) {
    const support::SmallDisk disk(48);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const support::TempDir dir;
    const std::string small = dir.write("small.txt", "panel One\nbar 1 a\n");
    std::string large = "title Many bars\nnote one bar a line\npanel Many\n";
    for (int i = 0; i < 400; ++i) large += "bar " + std::to_string(i) + " bar number " + std::to_string(i) + "\n";
    const std::string big = dir.write("large.txt", large);
    const std::string chart = disk.path("chart.png");
    ASSERT_EQ(
        support::runProgram(tool("tools/benchchart"), support::shellQuote(small) + " " + support::shellQuote(chart))
            .status,
        0);
    const auto before = support::readBytes(chart);
    const auto run =
        support::runProgram(tool("tools/benchchart"), support::shellQuote(big) + " " + support::shellQuote(chart));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "benchchart: Cannot write " + chart + ": No space left on device\n");
    EXPECT_EQ(support::readBytes(chart), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(disk.folder()), {}), 1) << "no temporary file left";
}

// Every program that prints its results fails on a full standard output, naming it.
TEST(ToolOutputs, FullStandardOutputIsAnError) {
    const support::TempDir dir;
    const std::string logo = dir.write("logo.zvl", "ZVL version 1\nline 0 0 200 0\n");
    // clang-format off
    const struct { std::string program; std::string args; std::string message; } cases[] = {
        {"ql01", "-help", "Error: Cannot write standard output: No space left on device\n"},
        {"zvlcheck", support::shellQuote(logo), "zvlcheck: Cannot write standard output: No space left on device\n"},
        {"tools/benchchart", "-help", "benchchart: Cannot write standard output: No space left on device\n"},
        {"qlpatch", "--list", "qlpatch: Cannot write standard output: No space left on device\n"},
        {"qlpatch", "--list --markdown", "qlpatch: Cannot write standard output: No space left on device\n"},
        {"qlpatch", "-help", "qlpatch: Cannot write standard output: No space left on device\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args);
        const auto run = shell(support::shellQuote(tool(c.program)) + " " + c.args + " >/dev/full");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, c.message);
    }
}

// A render that fills the disk names the file it was to write, and leaves the earlier one; an
// empty -o is refused, not taken as no -o (which would write beside the patch).
TEST(ToolOutputs, QlpatchOutputFaults) {
    const support::TempDir dir;
    const std::string patch = dir.write(
        "tone.patch",
        "module osc Sine\nconst osc.FREQ 440\nmodule out Doubler\nconnect osc.OUT out.IN\nconnect out.OUT dac.IN\n");
    const auto empty = support::runProgram(tool("qlpatch"), "-o '' " + support::shellQuote(patch));
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.output.substr(0, empty.output.find('\n')), "qlpatch: -o needs a file name");
    EXPECT_FALSE(fs::exists(dir.path("tone.wav")));

    const support::SmallDisk disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::string wav = disk.path("tone.wav");
    ASSERT_EQ(support::runProgram(tool("qlpatch"),
                                  "-seconds 0.1 -o " + support::shellQuote(wav) + " " + support::shellQuote(patch))
                  .status,
              0);
    const auto before = support::readBytes(wav);
    const auto full = support::runProgram(
        tool("qlpatch"), "-seconds 2 -o " + support::shellQuote(wav) + " " + support::shellQuote(patch));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.output, "Unable to write " + wav + " : No space left on device\n");
    EXPECT_EQ(support::readBytes(wav), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(disk.folder()), {}), 1);
}

// Every generator names the file it cannot write and ends with status 1, whichever it is: none
// is ended by an uncaught exception.
TEST(ToolOutputs, GeneratorsNameTheFileTheyCannotWrite) {
    const support::TempDir dir;
    const std::string missing = dir.path("missing");  // a folder never made
    // clang-format off
    const struct {
        const char* tool;
        std::string argument;
        std::string file;  // the first file it writes
    } cases[] = {
        {"genatlas", missing + "/atlas.png", missing + "/atlas.png"},
        {"genlogos", missing, missing + "/orvalle.ZVL"},
        {"genscenes", missing, missing + "/hex_r.jpg"},
        {"gensilhouettes", missing, missing + "/silhouette1.png"},
        {"gentextures", missing, missing + "/loading.jpg"},
        {"gentunnel", missing, missing + "/tex13.jpg"},
        {"gensong", missing + "/song.mid", missing + "/song.mid"},
    };
    // clang-format on
    for (const auto& c : cases) {
        if (!fs::exists(tool(std::string("tools/") + c.tool))) continue;  // built without its libraries
        const auto run = support::runProgram(tool(std::string("tools/") + c.tool), support::shellQuote(c.argument));
        EXPECT_EQ(run.status, 1) << c.tool;
        EXPECT_EQ(run.output, std::string(c.tool) + ": Cannot write " + c.file + ": No such file or directory\n");
    }
}

// The generators and the music tools: a full disk keeps the earlier picture, the encoder never
// writes over the render it reads, and the report fails on a full standard output.
TEST(ToolOutputs, GeneratorsAndMusicToolsKeepWhatWasThere) {
    const support::SmallDisk disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    std::ofstream(disk.path("hex_r.jpg")) << "the earlier picture";
    const auto scenes = support::runProgram(tool("tools/genscenes"), support::shellQuote(disk.folder().string()));
    EXPECT_EQ(scenes.status, 1);
    EXPECT_EQ(scenes.output, "genscenes: Cannot write " + disk.path("hex_r.jpg") + ": No space left on device\n");
    const auto kept = support::readBytes(disk.path("hex_r.jpg"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the earlier picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(disk.folder()), {}), 1);

    const support::TempDir dir;
    const std::string patch = dir.write("tone.patch",
                                        "module osc Sine\nconst osc.FREQ 440\nconst osc.GAIN 0.5\nmodule out "
                                        "Doubler\nconnect osc.OUT out.IN\nconnect out.OUT dac.IN\n");
    const std::string wav = dir.path("render.wav");
    ASSERT_EQ(support::runProgram(tool("qlpatch"), "-float -seconds 0.5 -o " + support::shellQuote(wav) + " " +
                                                       support::shellQuote(patch))
                  .status,
              0);
    const auto render = support::readBytes(wav);
    const auto same =
        support::runProgram(tool("tools/oggencode"), support::shellQuote(wav) + " " + support::shellQuote(wav));
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.output, "oggencode: Cannot write " + wav + ": it is the input " + wav + "; name another output\n");
    EXPECT_EQ(support::readBytes(wav), render);
    const std::string ogg = dir.path("render.ogg");
    ASSERT_EQ(
        support::runProgram(tool("tools/oggencode"), support::shellQuote(wav) + " " + support::shellQuote(ogg)).status,
        0);
    const auto report =
        shell(support::shellQuote(tool("tools/musicreport")) + " " + support::shellQuote(ogg) + " >/dev/full");
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.output, "musicreport: Cannot write standard output: No space left on device\n");
}

}  // namespace
