// A patch: an audio graph read from the small text format of qlpatch (module instances made by
// the module factory, parameters, connections, constant inputs, OGG music sources and timed
// messages), ready to be rendered offline to a WAV file through the DAC.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/audiodata.h"
#include "audio/audiomodule.h"
#include "audio/message.h"
#include "audio/offlinerenderer.h"
#include "patch/score.h"
#include "util/error.h"

namespace audio {
class OGGBuffer;
class OGGFile;
}  // namespace audio

namespace patch {

// A fault in a patch file: "file:line: message".
class PatchError : public util::Error {
public:
    PatchError(const std::string& file, int line, const std::string& message)
        : util::Error(file + ":" + std::to_string(line) + ": " + message) {}
    PatchError(const std::string& file, const std::string& message) : util::Error(file + ": " + message) {}
};

class Patch {
public:
    // The largest patch file read: fifty times the demo's whole soundtrack.
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t(1) << 20;

    // Reads and builds the graph; raises PatchError at the first faulty line, and naming the file
    // for one that cannot be read, is not a regular file or is larger than MAX_FILE_BYTES.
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

    // Renders numFrames frames of what reaches the DAC into a 44100 Hz stereo WAV file, posting
    // the timed messages at the start of their blocks. Raises PatchError, before writing, for a
    // score that asks for more than Timeline::MAX_STEPS steps, and audio::AudioError if the file
    // cannot be written.
    void render(const std::string& wavPath, std::int64_t numFrames, audio::OfflineRenderer::SampleFormat format);

    // Playing live, block by block (LiveScore): the file, its own timed lines, the steps of a
    // block before its graph pass in the order render() takes them (empty the message inputs,
    // perform the due actions, move the ramps on), the sink, and the music's position.
    const std::string& file() const { return file_; }
    const std::vector<Action>& score() const { return actions_; }
    void clearQueues();
    void perform(const ScheduledAction& scheduled);
    void advanceTracks();
    audio::modules::DAC& sink() { return renderer_.dac(); }
    void skipMusicTo(std::int64_t frame);
    // The message input of INSTANCE (its first) or INSTANCE.PIN, fed by the score's queue for it,
    // made now if the score sends it nothing. Raises PatchError if there is no such input or
    // another module feeds it.
    audio::MessageData& messageInput(const std::string& ref);

private:
    struct Music;
    void parseLine(const std::vector<std::string>& words);
    // The score's value track of a float input, made and connected on first use.
    Track& track(const std::string& ref);
    audio::AudioModule& instance(const std::string& name);
    void claimName(const std::string& name) const;

    std::string file_;
    int line_ = 0;
    double seconds_ = 0.0;
    double tempo_ = 110.0;     // beats per minute, for times written in beats
    Pattern* open_ = nullptr;  // the pattern being read, until its end line
    std::string openName_;
    int openLine_ = 0;
    // Declaration order is destruction order in reverse: the graph goes before the music buffers
    // it plays from and before the data objects its inputs read.
    std::vector<std::unique_ptr<Music>> music_;
    std::map<std::string, std::unique_ptr<Track>> tracks_;               // by "instance.PIN"
    std::map<std::string, std::unique_ptr<audio::MessageData>> queues_;  // by "instance.PIN"
    std::map<std::string, std::unique_ptr<Pattern>> patterns_;
    std::vector<Action> actions_;  // the file's own timed lines, in order
    audio::OfflineRenderer renderer_;
    std::map<std::string, std::unique_ptr<audio::AudioModule>> modules_;
    std::map<std::string, int> moduleLines_;
};

}  // namespace patch
