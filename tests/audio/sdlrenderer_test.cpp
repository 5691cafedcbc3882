// The real device path through SDL's disk driver: the bytes that reach the "device" file are the
// DAC's blocks converted to 16-bit stereo, bit for bit what OfflineRenderer hands out.
#include "audio/sdlrenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "audio/audiomodule.h"
#include "audio/devicesamples.h"
#include "audio/musicgraph.h"
#include "audio/offlinerenderer.h"
#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "audio/outputpin.h"
#include "util/sdlerror.h"
#include "support/oggfixture.h"

namespace {

using audio::SDLRenderer;

TEST(SDLRenderer, ConvertsSamplesByClampingScalingAndTruncating) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x;
        std::int16_t expected;
    };
    const Case cases[] = {
        {0.0f, 0},
        {2.0f, 32767},
        {-3.0f, -32767},
        {1.0f, 32767},
        {-1.0f, -32767},
        {0.5f, 16383},
        {-0.5f, -16383},       // 16383.5 truncates toward zero
        {0.99999994f, 32766},  // 32766.998: no rounding up on the way
        {0.25f, 8191},
        {-0.25f, -8191},
        {1e-30f, 0},
        {inf, 32767},
        {-inf, -32767},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(audio::toDeviceSample(c.x), c.expected) << "x = " << c.x;
    }
}

// Points SDL's audio at the disk driver writing to a temporary file (the test environment
// selects the dummy driver otherwise) and shuts audio down afterwards.
class SDLRendererDisk : public testing::Test {
protected:
    void SetUp() override {
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", deviceFile_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "23", 1);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

    static void waitForCallbacks(const SDLRenderer& renderer, int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (renderer.callbackCount() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(renderer.callbackCount(), count) << "the device did not call back in time";
    }

    support::TempDir dir_;
    const std::string deviceFile_ = dir_.path("device.raw");
};

TEST_F(SDLRendererDisk, OpensPausedInTheFixedFormat) {
    SDLRenderer renderer;
    const SDL_AudioSpec& format = renderer.audioSpec();
    EXPECT_EQ(format.freq, 44100);
    EXPECT_EQ(format.format, AUDIO_S16LSB);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samples, 1024);
    EXPECT_EQ(format.size, 4096u);
    // Paused is the device's own state, asked of SDL rather than inferred from a quiet moment.
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
    EXPECT_EQ(renderer.callbackCount(), 0);
    EXPECT_EQ(renderer.dac().getBlocks(), 0);
    renderer.play();
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    waitForCallbacks(renderer, 1);
}

TEST_F(SDLRendererDisk, WithNothingConnectedEveryBufferIsSilence) {
    std::int32_t blocks = 0;
    int callbacks = 0;
    {
        SDLRenderer renderer;
        renderer.play();
        waitForCallbacks(renderer, 4);
        renderer.pause();
        callbacks = renderer.callbackCount();
        blocks = renderer.dac().getBlocks();
    }
    EXPECT_EQ(blocks, 16 * callbacks);
    const auto bytes = support::readBytes(deviceFile_);
    ASSERT_GE(bytes.size(), 4096u * callbacks);
    EXPECT_EQ(bytes.size() % 4096, 0u);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(bytes.size()));
}

TEST_F(SDLRendererDisk, PlaysTheGraphBitForBitAsOfflineRendering) {
    const std::string music = support::makeOgg(dir_.path("m.ogg"), 2, 1.0, "sine 300 pinknoise vol 0.8");
    audio::OGGFile file(music);
    const audio::OGGBuffer buffer(file);
    const std::vector<std::int16_t> decoded(buffer.samplesPointer(), buffer.samplesPointer() + buffer.sampleCount());

    // The demo's graph: player -> follower -> sink, once for the device and once offline.
    audio::MusicGraph deviceGraph(buffer), offlineGraph(buffer);
    int callbacks = 0;
    {
        SDLRenderer renderer;
        deviceGraph.playThrough(renderer.dac());
        renderer.play();
        waitForCallbacks(renderer, 8);
        callbacks = renderer.callbackCount();
    }  // closing the device waits for the last buffer to be written
    audio::OfflineRenderer offline;
    offlineGraph.playThrough(offline.dac());
    const std::vector<std::int16_t> expected = offline.renderInt16(static_cast<std::size_t>(callbacks) * 1024);

    const auto device = support::samplesFromLE16(support::readBytes(deviceFile_));
    ASSERT_GE(device.size(), expected.size());
    // Buffers written while the device was still paused come first and are silent.
    const std::size_t lead = device.size() - expected.size();
    EXPECT_EQ(std::count(device.begin(), device.begin() + static_cast<long>(lead), 0), static_cast<long>(lead));
    const auto played = std::vector<std::int16_t>(device.begin() + static_cast<long>(lead), device.end());
    ASSERT_EQ(played.size(), expected.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i], expected[i]) << "sample " << i;
        // Scaling to [-1, 1] and back loses at most one step, toward zero.
        const int original = decoded[i];
        ASSERT_LE(std::abs(played[i] - original), 1) << "sample " << i;
        ASSERT_LE(std::abs(played[i]), std::abs(original)) << "sample " << i;
    }
    EXPECT_FLOAT_EQ(deviceGraph.follower.level(), offlineGraph.follower.level());
}

// A graph that makes every buffer wait three periods: each buffer after the first comes later
// than a double-buffered device could wait, and is counted.
class Sluggard final : public audio::AudioModule {
public:
    explicit Sluggard(int bufferFrames) : audio::AudioModule("Sluggard"), bufferFrames_(bufferFrames) {
        applyDefaults();
    }
    void process() override {
        if (++blocks_ % (bufferFrames_ / audio::BLOCK_SIZE) == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(3 * bufferFrames_ * 1000000 / 44100));
        }
    }
    audio::OutputPin out{*this, "OUT", audio::AudioDataType::STEREO};

private:
    int bufferFrames_;
    int blocks_ = 0;
};

TEST_F(SDLRendererDisk, OpensWithTheBufferAskedForAndCountsLateBuffers) {
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    constexpr int FRAMES = 256;
    int callbacks = 0;
    int underruns = 0;
    {
        Sluggard slow(FRAMES);
        SDLRenderer renderer(FRAMES);
        EXPECT_EQ(renderer.audioSpec().samples, FRAMES);
        EXPECT_EQ(renderer.audioSpec().size, 4u * FRAMES);
        renderer.dac().in.connect(slow.out.source());
        renderer.play();
        waitForCallbacks(renderer, 6);
        renderer.pause();
        // A buffer may still be on its way when the pause is asked for: the mixer's lock waits
        // for it, so both counts hold the same buffers.
        SDL_LockAudio();
        callbacks = renderer.callbackCount();
        underruns = renderer.underrunCount();
        SDL_UnlockAudio();
        EXPECT_EQ(renderer.dac().getBlocks(), callbacks * FRAMES / 64);
    }
    EXPECT_EQ(underruns, callbacks - 1);
    EXPECT_EQ(support::readBytes(deviceFile_).size() % (4 * FRAMES), 0u);
    for (const int frames : {0, 32, 100, 32768}) {
        EXPECT_THROW(SDLRenderer{frames}, util::SDLError) << frames << " frames";
    }
}

// A second device while one is open, and a driver that does not exist.
TEST_F(SDLRendererDisk, OpeningFailuresAreSDLErrorsWithSDLsReason) {
    const auto expectOpenFailure = [](const char* what) {
        SCOPED_TRACE(what);
        try {
            SDLRenderer renderer;
            ADD_FAILURE() << "the device opened";
        } catch (const util::SDLError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Unable to open audio : ", 0), 0u) << message;
            EXPECT_GT(message.size(), std::string("Unable to open audio : ").size()) << "no reason given";
        }
    };
    {
        SDLRenderer first;
        expectOpenFailure("second device");
    }
    { SDLRenderer afterClose; }  // closing the first released the device
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    expectOpenFailure("unknown driver");
}

}  // namespace
