// A patch: a file of the small text format (module instances made by the module factory,
// instruments, parameters, connections, constant inputs, OGG music sources and timed messages),
// read into its graph and its score, ready to be rendered offline to a WAV file or played live.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/offlinerenderer.h"
#include "patch/graph.h"
#include "patch/lineerror.h"
#include "patch/score.h"

namespace patch {

class MidiFile;

class Patch {
public:
    // Reads and builds the graph (Reader::read); raises PatchError at the first faulty line.
    explicit Patch(const std::string& path);
    ~Patch();
    Patch(const Patch&) = delete;
    Patch& operator=(const Patch&) = delete;

    // The duration set by a "seconds" line, else the longest OGG source, else 0 (none known).
    double defaultSeconds() const;

    // The files the patch reads: itself, then its music.
    std::vector<std::string> inputFiles() const;

    // "FILE:LINE: ..." for each input the graph needs but the patch leaves unconnected, and for
    // each note line that some transposition carries outside 0..127.
    std::vector<std::string> warnings() const;

    // What a render wrote: its length, and what it sent beyond full scale (|x| > 1), which a
    // 16-bit file clips.
    struct Rendered {
        std::int64_t frames = 0;
        std::int64_t clipped = 0;  // samples, counting each channel
        float peak = 0.0f;         // the largest |x| of the whole render
    };

    // Renders numFrames frames of what reaches the DAC into a 44100 Hz stereo WAV file, posting
    // the timed messages at the start of their blocks. Raises PatchError, before writing, for a
    // score that asks for more than Timeline::MAX_STEPS steps, and audio::AudioError if the file
    // cannot be written.
    Rendered render(const std::string& wavPath, std::int64_t numFrames, audio::OfflineRenderer::SampleFormat format);

    // Renders a MIDI file played into the message input `target` (INSTANCE or INSTANCE.PIN)
    // through the patch's midi lines, each message at the start of the block that holds its
    // frame, as JACK plays it live. It lasts numFrames frames, or with 0 until the last event and
    // then until the sound has died away (at most MAX_RELEASE_SECONDS more). Raises PatchError
    // for a target without a free message input, else as render().
    static constexpr double MAX_RELEASE_SECONDS = 30.0;
    Rendered renderSong(const std::string& wavPath, const MidiFile& song, const std::string& target,
                        std::int64_t numFrames, audio::OfflineRenderer::SampleFormat format);

    // The patch's midi lines, resolved.
    const MidiMap& midiMap() const { return score_.midi; }

    // Playing live, block by block (LiveScore): the file, its own timed lines, the steps of a
    // block before its graph pass in the order render() takes them (empty the message inputs,
    // perform the due actions, move the ramps on), the sink, and the music's position.
    const std::string& file() const { return file_; }
    const std::vector<Action>& score() const { return score_.actions; }
    void clearQueues() { graph_.clearQueues(); }
    void perform(const ScheduledAction& scheduled);
    void advanceTracks() { graph_.advanceTracks(); }
    audio::modules::DAC& sink() { return graph_.sink(); }
    void skipMusicTo(std::int64_t frame) { graph_.skipMusicTo(frame); }
    // The message input of INSTANCE (its first) or INSTANCE.PIN, fed by the score's queue for it,
    // made now if the score sends it nothing. Raises PatchError if there is no such input or
    // another module feeds it.
    audio::MessageData& messageInput(const std::string& ref, const std::string& player = "the keys") {
        return graph_.messageInput(ref, player);
    }
    Graph& graph() { return graph_; }

private:
    // The offline render's loop: before each block's pass, beforePass(block); frames(block,
    // previous) answers how many frames of the block to render (0 ends), `previous` holding the
    // block before, interleaved. The blocks' steps take no module locks (AudioModule::Unshared):
    // no other thread reaches an offline render's graph.
    Rendered renderBlocks(const std::string& wavPath, std::int64_t endBlock,
                          audio::OfflineRenderer::SampleFormat format,
                          const std::function<void(std::int64_t)>& beforePass,
                          const std::function<std::int64_t(std::int64_t, const float*)>& frames);

    std::string file_;
    // The score's actions point into the graph's tracks and queues: the score goes first.
    Graph graph_;
    Score score_;
};

}  // namespace patch
