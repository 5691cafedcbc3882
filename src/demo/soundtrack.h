// The demo's soundtrack: the music file, the graph that plays it through the loudness follower
// the effects read, and the output the graph plays through: the sound device on SDL's audio
// thread, or an offline renderer the caller runs in step with a fixed-step clock (a capture).
// Its music can be held, so that a seek runs the graph on the calling thread, and played again
// from any moment; without music it is silent and its follower stays at 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {
class MusicGraph;
class OfflineRenderer;
class OGGBuffer;
class SDLRenderer;
namespace modules {
class TripleFollower;
}
}  // namespace audio

namespace demo {

class Soundtrack {
public:
    enum class Output { Device, Offline };

    // music: file name, empty for no sound. Reads nothing yet.
    Soundtrack(std::string music, Output output);
    ~Soundtrack();
    Soundtrack(const Soundtrack&) = delete;
    Soundtrack& operator=(const Soundtrack&) = delete;

    // Reads the music and builds the graph and its output, the music paused (start() lets it
    // play). Throws the file's errors, naming it; warns once when the music ends before
    // `demoEnd` seconds. A missing sound device is no error: the demo plays silently, as with
    // -nosound, on its clock.
    void load(double demoEnd);
    // Lets the music play from where it stands.
    void start();
    // Moves the music forward.
    void skip(float seconds);
    // The music from its first sample again, through a new graph and follower, held (see hold).
    void rewind();
    // Stops the sound device pulling the music, which then plays silence, keeps its place and
    // keeps the follower's level; meanwhile renderUntil runs the music on the calling thread.
    // playFrom lets the device pull again, from demo time `demoTime`'s sample. Without music or
    // with the offline output (whose position is what the caller rendered) they do nothing.
    void hold();
    void playFrom(double demoTime);
    // Runs the offline graph until it has produced every sample before demo time `demoTime`
    // (rounded up to whole blocks), appending them as interleaved 16-bit stereo to `out` when it
    // is given. With the device output it runs only while the music is held and hands nothing
    // out. Does nothing without music.
    void renderUntil(double demoTime, std::vector<std::int16_t>* out);
    // Audio frames produced so far by the offline graph.
    long long framesRendered() const;

    // Whether there is a file to load, and whether its music plays (it loaded, and a device
    // opened where one was asked for).
    bool hasMusicFile() const { return !path_.empty(); }
    bool hasMusic() const { return music_ != nullptr; }
    // The loudness follower between the music player and the output; its level is the music's
    // loudness in [0, 1], 0 without music (the follower never runs then).
    audio::modules::TripleFollower& follower();
    float level() const;

private:
    std::string path_;
    Output output_;
    // What the effects read as the music's level when there is no music: it never runs.
    std::unique_ptr<audio::modules::TripleFollower> silentFollower_;
    std::unique_ptr<audio::OGGBuffer> buffer_;
    std::unique_ptr<audio::MusicGraph> music_;
    std::unique_ptr<audio::SDLRenderer> device_;
    std::unique_ptr<audio::OfflineRenderer> offline_;
    // While held, the device pulls nothing and the caller runs the graph: the blocks it ran
    // since the music restarted.
    bool held_ = false;
    long long heldBlocks_ = 0;
};

}  // namespace demo
