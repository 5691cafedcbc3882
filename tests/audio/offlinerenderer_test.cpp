// OfflineRenderer: any split of a rendering gives the same frames as one call, the graph has run
// exactly as far as the frames handed out, and WAV files read back (by sox) as what was rendered.
#include "audio/offlinerenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "audio/audiodata.h"
#include "audio/errors.h"
#include "audio/musicgraph.h"
#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "audio/devicesamples.h"
#include "support/oggfixture.h"

namespace {

using audio::OfflineRenderer;
using Format = OfflineRenderer::SampleFormat;

class OfflineRendererTest : public testing::Test {
protected:
    // Runs once for the suite, so all fixture tests play the same buffer. The order matters: the
    // file is made inside the folder, and the buffer is built from the file.
    static void SetUpTestSuite() {
        dir_ = new support::TempDir;
        file_ = new audio::OGGFile(support::makeOgg(dir_->path("m.ogg"), 2, 1.0, "sine 200-900 pinknoise vol 0.9"));
        buffer_ = new audio::OGGBuffer(*file_);
    }
    // Deletes in the reverse order of construction, so nothing goes before what was built from it.
    static void TearDownTestSuite() {
        delete buffer_;
        delete file_;
        delete dir_;
    }

    // The demo's graph (player -> follower) feeding a renderer of its own.
    struct Graph {
        // The renderer is declared after music, so it does not exist yet while music is
        // initialised; the connection has to wait for the constructor's body. Each Graph starts
        // from its own first block, which lets tests compare two of them sample by sample.
        Graph() : music(*buffer_) { music.playThrough(renderer.dac()); }
        audio::MusicGraph music;
        OfflineRenderer renderer;
    };

    static support::TempDir* dir_;
    static audio::OGGFile* file_;
    static audio::OGGBuffer* buffer_;
};

support::TempDir* OfflineRendererTest::dir_ = nullptr;
audio::OGGFile* OfflineRendererTest::file_ = nullptr;
audio::OGGBuffer* OfflineRendererTest::buffer_ = nullptr;

TEST_F(OfflineRendererTest, AnySplitRendersTheSameFramesAndRunsTheGraphOnlyThatFar) {
    constexpr std::size_t total = 20000;
    Graph whole;
    const std::vector<std::int16_t> reference = whole.renderer.renderInt16(total);
    // Follower levels block by block, to compare with the level seen between split calls.
    std::vector<float> levelAfterBlock;
    {
        Graph stepped;
        // 20000 frames are 312.5 blocks, so this loop runs 313 times and also records the level of
        // the last block, of which the split renderings use only half.
        for (std::size_t f = 0; f < total; f += 64) {
            stepped.renderer.renderInt16(64);
            levelAfterBlock.push_back(stepped.music.follower.level());
        }
    }
    // Sizes just below, at and just above the 64-frame block make the calls end at shifting
    // positions inside a block, so leftover frames must carry over to the next call.
    for (std::size_t chunk : {1u, 63u, 64u, 65u, 735u, 1000u, 4096u}) {
        SCOPED_TRACE(testing::Message() << "chunks of " << chunk << " frames");
        Graph split;
        std::vector<std::int16_t> frames;
        for (std::size_t done = 0; done < total;) {
            // The last call takes what remains: chunks of 65 reach 19955 after 307 calls and leave
            // 45 frames.
            const std::size_t n = std::min(chunk, total - done);
            const auto part = split.renderer.renderInt16(n);
            frames.insert(frames.end(), part.begin(), part.end());
            done += n;
            // Rounds up, since a block has to run as soon as its first frame is wanted: 64 frames
            // need one block, 65 need two. At least one frame is done here, so blocks - 1 is a
            // valid index.
            const std::size_t blocks = (done + 63) / 64;
            ASSERT_EQ(split.renderer.dac().getBlocks(), static_cast<std::int32_t>(blocks)) << "after " << done;
            ASSERT_EQ(split.music.follower.level(), levelAfterBlock[blocks - 1]) << "after " << done;
        }
        EXPECT_EQ(split.renderer.framesRendered(), static_cast<std::int64_t>(total));
        ASSERT_EQ(frames.size(), reference.size());
        EXPECT_TRUE(frames == reference);
    }
    EXPECT_DOUBLE_EQ(whole.renderer.secondsRendered(), total / 44100.0);
}

// A hand-fed block of awkward values: float output is the DAC's values untouched, 16-bit output
// is the device conversion of each.
TEST(OfflineRenderer, FloatOutputIsUnclampedAnd16BitIsTheDeviceConversion) {
    audio::StereoAnalogData source;
    const float values[] = {2.0f, -3.0f, 0.5f, -0.5f, std::nanf(""), 1e-3f, -1.0f, 0.0f};
    for (int i = 0; i < audio::BLOCK_SIZE; ++i) {
        source.left[i] = values[i % 8];
        // The shift by three and the scaling set the channels apart, so swapped channels would
        // show: frame 0 has 2.0 on the left and -0.375 on the right.
        source.right[i] = values[(i + 3) % 8] * 0.75f;
    }
    OfflineRenderer renderer;
    renderer.dac().in.connect(&source);
    // 100 frames are one block and 36 frames of the next. The source is plain data that no module
    // rewrites, so the second block repeats the first, hence f % 64 below.
    const auto floats = renderer.renderFloat(100);
    // A second renderer, so that the 16-bit output also starts at frame 0.
    OfflineRenderer again;
    again.dac().in.connect(&source);
    const auto ints = again.renderInt16(100);
    for (std::size_t f = 0; f < 100; ++f) {
        const float left = source.left[f % 64], right = source.right[f % 64];
        // Compares bytes because NaN is unequal to itself, and == would fail on the very value
        // that has to pass through.
        ASSERT_EQ(std::memcmp(&floats[2 * f], &left, 4), 0) << "frame " << f;
        ASSERT_EQ(std::memcmp(&floats[2 * f + 1], &right, 4), 0) << "frame " << f;
        ASSERT_EQ(ints[2 * f], audio::toDeviceSample(left)) << "frame " << f;
        ASSERT_EQ(ints[2 * f + 1], audio::toDeviceSample(right)) << "frame " << f;
    }
    // Samples are interleaved, left first, so index 2f is the left of frame f: frame 0 holds 2.0,
    // frame 1 holds -3.0 and frame 4 holds NaN. The negative limit is -32767, not -32768.
    EXPECT_EQ(ints[0], 32767);
    EXPECT_EQ(ints[2], -32767);
    EXPECT_EQ(ints[8], 0) << "NaN is silence";
}

// WAV files are checked by sox, an independent reader: format, length and the samples.
TEST_F(OfflineRendererTest, RecordsWavFilesThatReadBackAsRendered) {
    struct Case {
        Format format;
        const char* soxEncoding;
        const char* soxPrecision;
    };
    const Case cases[] = {{Format::INT16, "16-bit Signed Integer PCM", "16-bit"},
                          {Format::FLOAT32, "32-bit Floating Point PCM", "25-bit"}};
    constexpr std::size_t total = 10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soxEncoding);
        const std::string wav = dir_->path("out.wav");
        Graph recorded;
        recorded.renderer.startRecording(wav, c.format);
        EXPECT_TRUE(recorded.renderer.isRecording());
        // The four calls add up to total, 10000 frames, and end inside blocks as well. They ask
        // for 16-bit frames in both cases, so the FLOAT32 case also shows that the file's format
        // does not depend on the render call.
        for (std::size_t n : {1000u, 37u, 4963u, 4000u}) recorded.renderer.renderInt16(n);
        recorded.renderer.stopRecording();
        EXPECT_FALSE(recorded.renderer.isRecording());
        // If these frames still reached the file, soxi would report more than 10000 samples.
        recorded.renderer.renderInt16(500);  // no longer recorded

        const std::string info = dir_->path("info.txt");
        // The searches below match soxi's printed text literally, including the padding before
        // each colon.
        support::run("soxi " + support::shellQuote(wav) + " > " + support::shellQuote(info));
        const auto infoBytes = support::readBytes(info);
        const std::string text(infoBytes.begin(), infoBytes.end());
        EXPECT_NE(text.find("Channels       : 2"), std::string::npos) << text;
        EXPECT_NE(text.find("Sample Rate    : 44100"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("Precision      : ") + c.soxPrecision), std::string::npos) << text;
        EXPECT_NE(text.find("10000 samples"), std::string::npos) << text;
        EXPECT_NE(text.find(c.soxEncoding), std::string::npos) << text;

        const std::string raw = dir_->path("out.raw");
        Graph reference;
        if (c.format == Format::INT16) {
            // Strips the header and leaves signed little-endian 16-bit samples, to compare with a
            // fresh graph rendered in a single call.
            support::run("sox " + support::shellQuote(wav) + " -t raw -e signed -b 16 -L " + support::shellQuote(raw));
            EXPECT_TRUE(support::samplesFromLE16(support::readBytes(raw)) == reference.renderer.renderInt16(total));
        } else {
            // sox reads float data only to 25 bits: compare the data chunk itself, whose layout
            // soxi has just vouched for.
            const auto bytes = support::readBytes(wav);
            const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // The four-letter chunk name is followed by a four-byte size, so the samples begin 8
            // bytes after this position.
            const std::size_t data = view.find("data");
            ASSERT_NE(data, std::string_view::npos);
            const auto expected = reference.renderer.renderFloat(total);
            // 10000 stereo frames of 4-byte floats make 80000 bytes, and the file must end right
            // after them. The check also keeps the memcmp within bounds.
            ASSERT_EQ(bytes.size() - (data + 8), expected.size() * 4);
            EXPECT_EQ(std::memcmp(bytes.data() + data + 8, expected.data(), expected.size() * 4), 0);
        }
    }
}

TEST_F(OfflineRendererTest, RenderToWavMatchesRendering) {
    const std::string wav = dir_->path("whole.wav");
    Graph recorded;
    // 50000 frames end 16 frames into block 782, so the file has to stop in the middle of a block.
    recorded.renderer.renderToWav(wav, 50000, Format::INT16);
    const std::string raw = dir_->path("whole.raw");
    support::run("sox " + support::shellQuote(wav) + " -t raw -e signed -b 16 -L " + support::shellQuote(raw));
    Graph reference;
    EXPECT_TRUE(support::samplesFromLE16(support::readBytes(raw)) == reference.renderer.renderInt16(50000));
}

TEST(OfflineRenderer, UnwritableRecordingIsAnAudioError) {
    OfflineRenderer renderer;
    try {
        renderer.startRecording("/no/such/folder/out.wav", Format::INT16);
        ADD_FAILURE() << "recording started";
    } catch (const audio::AudioError& e) {
        // The part after the colon is the system's own wording for a missing path.
        EXPECT_STREQ(e.what(), "Unable to create /no/such/folder/out.wav : No such file or directory");
    }
    EXPECT_FALSE(renderer.isRecording());
    // The failed start leaves the renderer usable: with nothing connected, 10 frames still give 20
    // interleaved samples.
    EXPECT_EQ(renderer.renderInt16(10).size(), 20u);
}

}  // namespace

// The 16-bit output gives back every sample of a 16-bit music file as the file holds it: the
// player's sample s / 32767 in single precision comes out as s again, on the device's path and
// the offline one alike, over a whole decoded file (the soundtrack and files made here, mono
// ones too) compared with oggdec sample for sample. Only -32768 cannot come back: the output
// is clamped to [-1, 1], so it plays as -32767.
TEST(SixteenBitOutput, GivesBackEverySampleOfTheFile) {
    for (int s = -32767; s <= 32767; ++s)
        ASSERT_EQ(audio::toDeviceSample(static_cast<float>(s / 32767.0)), s) << "sample " << s;

    const support::TempDir dir;
    const std::string files[] = {
        std::string(QL_SOURCE_DIR) + "/data/music/drefin_orange_guy.ogg",
        support::makeOgg(dir.path("stereo.ogg"), 2, 3.0, "sine 100-5000 pinknoise vol 0.95"),
        support::makeOgg(dir.path("mono.ogg"), 1, 2.0, "pinknoise vol 0.9"),
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        audio::OGGFile file(path);
        const audio::OGGBuffer buffer(file);
        const std::vector<std::int16_t> reference = support::oggdecSamples(path);
        const std::size_t channels = static_cast<std::size_t>(buffer.getChannels());
        const std::size_t frames = reference.size() / channels;
        ASSERT_GT(frames, 44100u);
        audio::MusicGraph music(buffer);
        OfflineRenderer renderer;
        music.playThrough(renderer.dac());
        const std::vector<std::int16_t> played = renderer.renderInt16(frames);
        std::size_t differ = 0, first = frames;
        for (std::size_t f = 0; f < frames; ++f) {
            for (std::size_t side = 0; side < 2; ++side) {
                const int expected = std::max<int>(reference[f * channels + side % channels], -32767);
                if (played[2 * f + side] != expected) {
                    ++differ;
                    first = std::min(first, f);
                }
            }
        }
        EXPECT_EQ(differ, 0u) << "first at frame " << first << " of " << frames;
    }
}
