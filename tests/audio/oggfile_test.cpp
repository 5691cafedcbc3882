// OGGFile against real files: the format it reports for Vorbis files made by oggenc, and the
// exact error for each way a file can fail to be music, with nothing left open afterwards.
#include "audio/oggfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "audio/errors.h"
#include "support/oggfixture.h"

namespace {

using support::TempDir;

// Counts this process's open descriptors through the Linux /proc tree. The directory iterator
// holds a descriptor of its own during the count, so the result is meaningful only when compared
// with another result of this function, where that extra one cancels out.
std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(OGGFile, ReportsChannelsAndRateOfTheStream) {
    struct Case {
        int channels;
        int rate;
    };
    // clang-format off
    const Case cases[] = {
        {1, 44100},
        {2, 44100},
        {2, 22050},
    };
    // clang-format on
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate << " Hz");
        const std::string path = support::makeOgg(dir.path("f.ogg"), c.channels, 0.2,
                                                  c.channels == 1 ? "sine 440" : "sine 440 sine 660", c.rate);
        audio::OGGFile file(path);
        EXPECT_FALSE(file.isOpen());
        // Constructing the object only takes the path. Until open succeeds the file is closed and
        // the channel count reads 0.
        EXPECT_EQ(file.channels(), 0);
        file.open();
        file.open();  // a second open keeps the first
        EXPECT_TRUE(file.isOpen());
        EXPECT_EQ(file.channels(), c.channels);
        EXPECT_EQ(file.rate(), c.rate);
        // The second close acts on a file that is already closed and must change nothing.
        file.close();
        file.close();
        EXPECT_FALSE(file.isOpen());
    }
}

// Builds the 30-byte identification packet that starts a Vorbis stream, with numbers stored low
// byte first. Every field but the channel count is fixed to a valid value, so passing 0 channels
// makes that count the only reason to reject the header.
std::vector<std::uint8_t> vorbisIdHeader(std::uint8_t channels) {
    const std::uint32_t version = 0;
    std::vector<std::uint8_t> p = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    for (int b = 0; b < 4; ++b) p.push_back(static_cast<std::uint8_t>(version >> (8 * b)));
    p.push_back(channels);
    for (std::uint32_t v : {44100u, 0u, 128000u, 0u}) {  // rate, maximum, nominal, minimum bitrate
        // Low byte first: 44100 is 0xac44, so it goes out as 44 ac 00 00.
        for (int b = 0; b < 4; ++b) p.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    }
    // Each half of the byte is a power of two: the low 8 gives 2^8 = 256, the high b (11) gives
    // 2^11 = 2048.
    p.push_back(0xb8);  // block sizes 256 and 2048
    p.push_back(1);     // framing bit
    return p;
}

TEST(OGGFile, FailsWithAClearErrorAndLeavesNothingOpen) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string message;  // "$" stands for the file's path
    };
    const std::vector<Case> cases = {
        {"missing file", [](const std::string&) {}, "Unable to open $ : No such file or directory"},
        {"empty file", [](const std::string& p) { support::writeBytes(p, {}); },
         "Bitstream does not contain any Vorbis data"},
        {"WAV file",
         [](const std::string& p) {
             support::run("sox -D -n -r 44100 -c 2 -t wav " + support::shellQuote(p) + " synth 0.1 sine 440");
         },
         "Bitstream does not contain any Vorbis data"},
        {"Ogg stream of another codec",
         [](const std::string& p) {
             const std::string head = "OpusHead\x01\x02\x38\x01\x44\xac\x00\x00\x00\x00\x00";
             support::writeOggPackets(p, {std::vector<std::uint8_t>(head.begin(), head.end())});
         },
         "Bitstream does not contain any Vorbis data"},
        {"Vorbis header without channels",
         [](const std::string& p) { support::writeOggPackets(p, {vorbisIdHeader(0)}); },
         "Invalid Vorbis bitstream header"},
        {"directory", [](const std::string& p) { std::filesystem::create_directory(p); },
         "A read from media returned an error"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case name becomes the file name, spaces included, which is why the sox command has
        // to quote the path.
        const std::string path = dir.path(std::string(c.what) + ".ogg");
        c.make(path);
        std::string expected = c.message;
        // Only the missing-file message holds a "$"; the others are compared as written.
        if (auto at = expected.find('$'); at != std::string::npos) expected.replace(at, 1, path);

        // Counted after the fixture is made and before the file object exists, so a difference at
        // the end can come only from the object and its failed open.
        const std::size_t descriptorsBefore = openDescriptors();
        audio::OGGFile file(path);
        try {
            file.open();
            // A non-fatal failure, so the checks after the try block still run for this case and
            // the loop goes on to the next.
            ADD_FAILURE() << "open did not throw";
        } catch (const audio::AudioError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.channels(), 0);
        EXPECT_EQ(openDescriptors(), descriptorsBefore) << "the file was left open";
    }
}

}  // namespace
