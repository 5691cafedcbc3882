// OGGPlayer on real OGG files: it plays oggdec's samples scaled to [-1, 1], holds still while
// paused, and skip() keeps the position on whole frames inside the music whatever it is given.
#include "audio/modules/oggplayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "audio/audiodata.h"
#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "support/oggfixture.h"

namespace {

using audio::modules::OGGPlayer;

// One decoded file with oggdec's reference samples.
struct Music {
    // Members are built in the order they are declared, not the order listed here: `file` has to
    // come first because makeOgg produces the file that oggdecSamples then reads and that `buffer`
    // is built on.
    Music(const support::TempDir& dir, const std::string& name, int channels, double seconds, const std::string& synth)
        : file(support::makeOgg(dir.path(name), channels, seconds, synth)),
          reference(support::oggdecSamples(dir.path(name))),
          buffer(file),
          channels(channels) {}
    audio::OGGFile file;
    std::vector<std::int16_t> reference;
    audio::OGGBuffer buffer;
    int channels;
    // The reference interleaves its channels, so 132300 stereo samples are 66150 frames.
    std::size_t frames() const { return reference.size() / channels; }
};

// The encoded files are shared by the whole suite; each test builds its own player on them, so
// position and pause state never carry over from one test to the next.
class OGGPlayerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new support::TempDir;
        // 1.5 s = 66150 frames: not a whole number of blocks.
        stereo_ = new Music(*dir_, "stereo.ogg", 2, 1.5, "sine 300 sine 500");
        // 0.5 s are 22050 frames, or 344 blocks and 34 frames, so this file too ends inside a
        // block.
        mono_ = new Music(*dir_, "mono.ogg", 1, 0.5, "sine 440");
    }
    static void TearDownTestSuite() {
        // The directory goes last because both files were made inside it.
        delete mono_;
        delete stereo_;
        delete dir_;
    }

    // Runs the player for its next block and returns it.
    static const audio::StereoAnalogData& play(OGGPlayer& player, std::int32_t& t) {
        // The caller owns `t`, so successive calls hand the player successive block numbers. The
        // result refers to the player's own output data and is not a copy: check it before playing
        // on.
        player.processBlock(t++);
        return static_cast<const audio::StereoAnalogData&>(*player.out.data());
    }

    // Checks one block against the reference from frame `from` on; past the end it must be 0.
    static void expectBlockAt(const audio::StereoAnalogData& block, const Music& music, std::size_t from) {
        for (std::size_t i = 0; i < audio::BLOCK_SIZE; ++i) {
            const std::size_t frame = from + i;
            float left = 0.0f, right = 0.0f;
            if (frame < music.frames()) {
                // The division is done in double and only then narrowed to float. The comparison
                // below is exact, so the player has to arrive at the very same float.
                left = static_cast<float>(music.reference[frame * music.channels] / 32767.0);
                // The last channel of the frame: frame 10 reads samples 20 and 21 in stereo, but
                // sample 10 for both sides in mono.
                right = static_cast<float>(music.reference[frame * music.channels + music.channels - 1] / 32767.0);
            }
            ASSERT_EQ(block.left[i], left) << "frame " << frame;
            ASSERT_EQ(block.right[i], right) << "frame " << frame;
        }
    }

    static support::TempDir* dir_;
    static Music* stereo_;
    static Music* mono_;
};

support::TempDir* OGGPlayerTest::dir_ = nullptr;
Music* OGGPlayerTest::stereo_ = nullptr;
Music* OGGPlayerTest::mono_ = nullptr;

TEST_F(OGGPlayerTest, PlaysTheWholeMusicThenSilenceForEver) {
    for (const Music* music : {stereo_, mono_}) {
        SCOPED_TRACE(music->channels == 1 ? "mono" : "stereo");
        OGGPlayer player(music->buffer);
        EXPECT_EQ(player.label(), "OGGPlayer");
        EXPECT_EQ(player.lengthFrames(), music->frames());
        std::int32_t t = 0;
        // For stereo this is 1033 + 3 blocks: 1033 full ones, one with 38 frames of music and then
        // zeros, and two of pure silence.
        const std::size_t blocks = music->frames() / audio::BLOCK_SIZE + 3;
        for (std::size_t b = 0; b < blocks; ++b) {
            expectBlockAt(play(player, t), *music, b * audio::BLOCK_SIZE);
            // A failed ASSERT only leaves expectBlockAt, so without this check every later block
            // would report its failure as well.
            if (HasFatalFailure()) return;
        }
        // Blocks were played beyond the end, yet the position has to stop at the length.
        EXPECT_EQ(player.positionFrames(), music->frames());
    }
}

TEST_F(OGGPlayerTest, PausedPlayerIsSilentAndResumesWhereItWas) {
    OGGPlayer player(stereo_->buffer);
    std::int32_t t = 0;
    play(player, t);
    play(player, t);
    player.setPaused(true);
    EXPECT_TRUE(player.isPaused());
    for (int i = 0; i < 3; ++i) {
        const auto& block = play(player, t);
        for (int j = 0; j < audio::BLOCK_SIZE; ++j) {
            ASSERT_EQ(block.left[j], 0.0f);
            ASSERT_EQ(block.right[j], 0.0f);
        }
    }
    // Two blocks of 64 frames were played before the pause; the three paused ones must add
    // nothing.
    EXPECT_EQ(player.positionFrames(), 128u);
    player.setPaused(false);
    // The first block after the pause starts at frame 128, so no music is lost or repeated.
    expectBlockAt(play(player, t), *stereo_, 128);
}

TEST_F(OGGPlayerTest, SkipStaysOnWholeFramesInsideTheMusic) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::size_t end = stereo_->frames();  // 66150
    struct Case {
        const char* what;
        int blocksPlayed;
        double seconds;
        std::size_t expected;
    };
    // Seconds are relative to the position reached by the played blocks: ten blocks are frame 640,
    // and going back 320 frames gives 320. 1/88200 s is half a frame, which rounds to nothing and
    // leaves frame 64.
    const Case cases[] = {
        {"one second is 44100 frames", 0, 1.0, 44100},
        {"forward from a played position", 2, 0.25, 128 + 11025},
        {"half a frame rounds to even", 0, 0.5 / 44100, 0},
        {"one and a half frames round to two", 0, 1.5 / 44100, 2},
        {"one sample of a stereo file is no frame", 1, 1.0 / 88200, 64},
        {"to 64 frames before the end", 0, (66150.0 - 64) / 44100, end - 64},
        {"backwards", 10, -320.0 / 44100, 320},
        {"backwards past the start", 2, -1.0, 0},
        {"far past the end", 0, 1e9, end},
        {"infinitely forward", 1, inf, end},
        {"infinitely backwards", 1, -inf, 0},
        {"not a number leaves it", 1, std::nan(""), 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OGGPlayer player(stereo_->buffer);
        std::int32_t t = 0;
        for (int b = 0; b < c.blocksPlayed; ++b) play(player, t);
        player.skip(c.seconds);
        // The new position has to show at once, before another block runs.
        EXPECT_EQ(player.positionFrames(), c.expected);
        expectBlockAt(play(player, t), *stereo_, c.expected);
        // The second block shows that playing goes on from the new place. After the skip to `end -
        // 64`, the first block holds the last 64 frames and this one is silent.
        expectBlockAt(play(player, t), *stereo_, std::min(c.expected + 64, end));
    }
}

TEST_F(OGGPlayerTest, MonoPlaysTheSameValueOnBothSides) {
    OGGPlayer player(mono_->buffer);
    std::int32_t t = 0;
    player.skip(0.1);
    const auto& block = play(player, t);
    for (int i = 0; i < audio::BLOCK_SIZE; ++i) ASSERT_EQ(block.left[i], block.right[i]);
    // Equal sides would also be true of silence, so one sample must sound. It is not the first
    // one, since a sine may be near zero there.
    EXPECT_NE(block.left[10], 0.0f);
}

// Pause and skip come from another thread while the audio thread plays; `make test-tsan` runs
// this under ThreadSanitizer.
TEST(Concurrency, OGGPlayerPauseAndSkipFromAnotherThread) {
    support::TempDir dir;
    Music music(dir, "c.ogg", 2, 0.5, "sine 300 sine 500");
    OGGPlayer player(music.buffer);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> pastTheEnd{0};
    // Nothing between here and the join may return early, as an ASSERT would: destroying a thread
    // that is still joinable terminates the program.
    std::thread audioThread([&] {
        std::int32_t t = 0;
        while (!stop.load()) {
            player.processBlock(t++);
            if (player.positionFrames() > player.lengthFrames()) pastTheEnd.fetch_add(1);
            // Counted last, so `blocks` holds finished blocks only.
            blocks.fetch_add(1);
        }
    });
    // The changes start once the audio thread runs and go on until it has played a share of
    // blocks among them, so the two threads are seen to overlap; time only guards a hang.
    while (blocks.load() == 0) std::this_thread::yield();
    const int blocksBefore = blocks.load();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int changes = 0;
    // Both counts must be reached, whichever thread is faster.
    for (; (changes < 2000 || blocks.load() - blocksBefore < 500) && std::chrono::steady_clock::now() < limit;
         ++changes) {
        // The two patterns repeat after 3 and 2 changes, so six changes cover each pairing of
        // pause state and direction. A forward and a backward skip gain 0.1 s together, which soon
        // drives the position against the end of the 0.5 s file.
        player.setPaused(changes % 3 == 0);
        player.skip(changes % 2 == 0 ? 0.3 : -0.2);
    }
    // Taken before the stop, so that only blocks played among the changes count.
    const int blocksDuring = blocks.load() - blocksBefore;
    stop = true;
    audioThread.join();
    EXPECT_GE(blocksDuring, 500);
    EXPECT_GE(changes, 2000);
    EXPECT_EQ(pastTheEnd.load(), 0) << "blocks played from beyond the music's end";
    EXPECT_LE(player.positionFrames(), player.lengthFrames());
}

}  // namespace
