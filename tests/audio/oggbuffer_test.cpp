// OGGBuffer decodes exactly what the reference decoder oggdec produces from the same file,
// keeps only the first stream of a chained file, decodes past holes in damaged data, and does
// not believe a length the file cannot hold.
#include "audio/oggbuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "audio/errors.h"
#include "audio/oggfile.h"
#include "support/oggfixture.h"

namespace {

using support::TempDir;

std::vector<std::int16_t> decoded(const audio::OGGBuffer& buffer) {
    return {buffer.samplesPointer(), buffer.samplesPointer() + buffer.sampleCount()};
}

// Index of the first difference, or -1: prints far better than a failed vector comparison.
long firstDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return ia == a.end() && ib == b.end() ? -1 : static_cast<long>(ia - a.begin());
}

TEST(OGGBuffer, DecodesSampleForSampleLikeOggdec) {
    struct Case {
        int channels;
        double seconds;
        const char* synth;
        int rate;
    };
    const Case cases[] = {
        {1, 1.0, "sine 440", 44100},
        {2, 1.5, "sine 220-880 pinknoise vol 0.5", 44100},
        {2, 0.3, "square 300 sine 500", 48000},
        {2, 0.005, "sine 1000 sine 2000", 44100},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, " << c.seconds << " s of " << c.synth);
        const std::string path = support::makeOgg(dir.path("m.ogg"), c.channels, c.seconds, c.synth, c.rate);
        const std::vector<std::int16_t> reference = support::oggdecSamples(path);
        audio::OGGFile file(path);
        audio::OGGBuffer buffer(file);
        EXPECT_FALSE(file.isOpen()) << "decoding must close the file";
        EXPECT_EQ(buffer.getChannels(), c.channels);
        ASSERT_EQ(buffer.sampleCount(), reference.size());
        EXPECT_EQ(buffer.sampleCount() % c.channels, 0u);
        EXPECT_EQ(firstDifference(decoded(buffer), reference), -1);
        EXPECT_GT(*std::max_element(reference.begin(), reference.end()), 1000) << "fixture is silent";
    }
}

// Whichever the first link's channels, rate and length, and whatever follows it: the first
// link whole, with its channel count. (libvorbisfile starts a chained file whose first link is
// short, or mono at a low rate, in its second link.)
TEST(OGGBuffer, KeepsOnlyTheFirstStreamOfAChainedFile) {
    // clang-format off
    const struct { int channels; int rate; double seconds; int secondChannels; } cases[] = {
        {2, 44100, 3.0, 2},
        {1, 44100, 3.0, 2},
        {2, 44100, 3.0, 1},
        {1, 22050, 3.0, 2},
        {1, 44100, 0.05, 2},
        {2, 44100, 0.05, 2},
        {1, 22050, 0.5, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate << " Hz for " << c.seconds
                                        << " s, then " << c.secondChannels);
        TempDir dir;
        const std::string first = support::makeOgg(dir.path("a.ogg"), c.channels, c.seconds,
                                                   c.channels == 2 ? "sine 300 sine 400" : "sine 300", c.rate);
        const std::string second =
            support::makeOgg(dir.path("b.ogg"), c.secondChannels, 0.6,
                             c.secondChannels == 2 ? "square 500 square 600" : "square 500", 44100, 2);
        auto bytes = support::readBytes(first);
        const auto tail = support::readBytes(second);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        const std::string chained = dir.path("chained.ogg");
        support::writeBytes(chained, bytes);

        audio::OGGFile file(chained);
        audio::OGGBuffer buffer(file);
        EXPECT_EQ(buffer.getChannels(), c.channels);
        const std::vector<std::int16_t> reference = support::oggdecSamples(first);
        EXPECT_EQ(decoded(buffer).size(), reference.size());
        EXPECT_EQ(firstDifference(decoded(buffer), reference), -1);
    }
}

// The decoding of a damaged file with what it printed on each stream.
struct DamagedDecoding {
    std::vector<std::int16_t> samples;
    std::string out;
    std::string err;
    bool shorterThanClaimed = false;
};

DamagedDecoding decodeCapturingOutput(const std::string& path) {
    audio::OGGFile file(path);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    audio::OGGBuffer buffer(file);
    DamagedDecoding result{decoded(buffer), "", "", buffer.shorterThanClaimed()};
    result.err = testing::internal::GetCapturedStderr();
    result.out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(file.isOpen());
    return result;
}

TEST(OGGBuffer, DecodesPastAHoleAndWarnsThatTheMusicIsShort) {
    TempDir dir;
    const std::string path = support::makeOgg(dir.path("d.ogg"), 2, 3.0, "sine 300 pinknoise");
    const std::vector<std::int16_t> reference = support::oggdecSamples(path);
    auto bytes = support::readBytes(path);
    // Damage the payload of a page in the middle: its checksum no longer matches, and the
    // decoder sees a hole where its samples were.
    const auto pages = support::oggPages(bytes);
    const std::size_t page = pages[pages.size() / 2];
    for (std::size_t i = page + 100; i < page + 110; ++i) bytes[i] ^= 0x5a;
    support::writeBytes(path, bytes);

    const DamagedDecoding d = decodeCapturingOutput(path);
    EXPECT_EQ(d.out, "");
    // Everything before the hole as the reference has it, and the music goes on after it.
    const auto [mine, theirs] = std::mismatch(d.samples.begin(), d.samples.end(), reference.begin(), reference.end());
    EXPECT_GT(mine - d.samples.begin(), static_cast<long>(reference.size() / 4));
    EXPECT_GT(d.samples.size(), reference.size() * 8 / 10);
    EXPECT_LT(d.samples.size(), reference.size());
    EXPECT_TRUE(d.shorterThanClaimed);
    EXPECT_EQ(d.err.rfind("Warning: " + path + " is damaged or cut short: its music stops at ", 0), 0u) << d.err;
    EXPECT_NE(d.err.find(", not at 3.00 s\n"), std::string::npos) << d.err;
}

TEST(OGGBuffer, LengthClaimedBeyondTheDataIsNotBelieved) {
    TempDir dir;
    // Long enough for its last page not to be its first page of sound.
    const std::string path = support::makeOgg(dir.path("long.ogg"), 2, 6.0, "sine 440");
    const std::vector<std::int16_t> reference = support::oggdecSamples(path);
    auto bytes = support::readBytes(path);
    // A valid file whose last page claims 2^40 frames: 8 million years, 4 TB of samples.
    support::setGranule(bytes, support::oggPages(bytes).back(), std::uint64_t(1) << 40);
    support::writeBytes(path, bytes);

    const DamagedDecoding d = decodeCapturingOutput(path);
    EXPECT_EQ(d.out, "");
    // All the sound, and at most the padding of the last packet that the true length trimmed.
    ASSERT_GE(d.samples.size(), reference.size());
    EXPECT_LE(d.samples.size(), reference.size() + 2 * 2048);
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), d.samples.begin()));
    EXPECT_TRUE(d.shorterThanClaimed);
    EXPECT_NE(d.err.find("Warning: " + path + " is damaged or cut short"), std::string::npos) << d.err;
}

TEST(OGGBuffer, MissingFileIsAnError) {
    audio::OGGFile file("no/such/music.ogg");
    EXPECT_THROW(audio::OGGBuffer buffer(file), audio::AudioError);
}

}  // namespace
