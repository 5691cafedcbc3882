// WavWriter: the header's fields as a reader finds them, a file left to the destructor is still
// complete, and the errors of a file that cannot be made or written. sox reads the writer's
// output in the offline renderer's tests.
#include "audio/wavwriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/errors.h"
#include "support/oggfixture.h"

namespace {

using audio::WavWriter;

// Reads four bytes, lowest first. The top byte is widened to unsigned before its shift because a
// value of 0x80 or more moved up 24 bits would not fit a signed int. The index is not checked, so
// the caller must know that at + 3 is inside the vector.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(WavWriter, FileLeftToTheDestructorHasTheSizesOfItsData) {
    support::TempDir dir;
    const std::string path = dir.path("left.wav");
    {
        // The enclosing block ends the writer's life before the file is read back; with no close
        // call, the destructor has to complete the header.
        WavWriter wav(path, WavWriter::Format::INT16);
        const std::int16_t first[] = {1, -1, 0x1234, -32768};
        const std::int16_t second[] = {32767, 2};
        // The length passed to write counts stereo frames, not values: 4 values are 2 frames and 2
        // values are 1. That makes 3 frames of 4 bytes, the 12 data bytes expected below.
        wav.write(first, 2);
        wav.write(second, 1);
        EXPECT_EQ(wav.framesWritten(), 3u);
    }
    const auto b = support::readBytes(path);
    // Fatal on a mismatch, because the reads below index the bytes unchecked.
    ASSERT_EQ(b.size(), 44u + 12u);
    // clang-format off
    const struct {
        std::size_t offset;
        std::uint32_t value;
        int bytes;
        const char* field;
    } fields[] = {
        {4, 36 + 12, 4, "RIFF size"},
        {16, 16, 4, "fmt size"},
        {20, 1, 2, "integer PCM"},
        {22, 2, 2, "channels"},
        {24, 44100, 4, "rate"},
        {28, 44100 * 4, 4, "bytes a second"},
        {32, 4, 2, "bytes a frame"},
        {34, 16, 2, "bits"},
        {40, 12, 4, "data size"},
    };
    // clang-format on
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    // The RIFF size leaves out the 8 bytes of its own tag and size field: 56 - 8 = 48 = 36 + 12.
    for (const auto& f : fields) EXPECT_EQ(f.bytes == 4 ? le32(b, f.offset) : le16(b, f.offset), f.value) << f.field;
    // The same samples seen as unsigned: -1 is 0xffff and -32768 is 0x8000. 0x1234 would show
    // swapped bytes.
    const std::vector<std::uint16_t> samples = {1, 0xffff, 0x1234, 0x8000, 0x7fff, 2};
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(le16(b, 44 + 2 * i), samples[i]) << "sample " << i;
}

TEST(WavWriter, ErrorsNameTheFile) {
    support::TempDir dir;
    try {
        WavWriter wav("/no/such/folder/out.wav", WavWriter::Format::INT16);
        FAIL() << "no error";
    } catch (const audio::AudioError& e) {
        EXPECT_STREQ(e.what(), "Unable to create /no/such/folder/out.wav : No such file or directory");
    }
    const float f[] = {0.5f, -0.5f};
    const std::int16_t s[] = {1, 2};
    WavWriter floats(dir.path("f.wav"), WavWriter::Format::FLOAT32);
    // The sample type must match the format chosen at construction. The refused write leaves the
    // writer usable, since the float write after it has to succeed.
    EXPECT_THROW(floats.write(s, 1), audio::AudioError);
    floats.write(f, 1);
    floats.close();
    EXPECT_FALSE(floats.isOpen());
    EXPECT_THROW(floats.write(f, 1), audio::AudioError);
    // A full device: the write or the close fails, and says so.
    WavWriter full("/dev/full", WavWriter::Format::INT16);
    // /dev/full opens normally but refuses data. These 65536 frames are 262144 bytes, and
    // buffering may delay the failure until close, so both calls share one expectation.
    const std::vector<std::int16_t> many(2 * 65536, 3);
    EXPECT_THROW(
        {
            full.write(many.data(), 65536);
            full.close();
        },
        audio::AudioError);
}

}  // namespace
