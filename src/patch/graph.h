// The graph of a patch: its named instances (modules, instruments, music players), the DAC they
// reach, and the data the score drives (the value tracks of float inputs, the message queues of
// message inputs). Pins are named INSTANCE.PIN, or INSTRUMENT.NAME.PIN for an input of NAME in
// every voice of an instrument.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/audiodata.h"
#include "audio/audiomodule.h"
#include "audio/offlinerenderer.h"
#include "patch/score.h"

namespace audio {
class InputPin;
class OutputPin;
}  // namespace audio

namespace patch {

class Crossfade;
class Instrument;

class Graph {
public:
    explicit Graph(std::string file);
    ~Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // Refuses (LineError) a name already taken or holding a '.'.
    void claimName(const std::string& name) const;
    // `make` is what identifies how the instance was built: its class, arguments and parameters.
    void add(const std::string& name, std::shared_ptr<audio::AudioModule> module, int line, std::string make);
    void addMusic(const std::string& name, const std::string& path, int line);
    // Appends to an instance's make (a parameter set on it, a line of an instrument's block).
    void extendMake(const std::string& name, const std::string& words);

    // The instance `name` ("dac" is the sink); raises LineError if there is none.
    audio::AudioModule& instance(const std::string& name) const;
    // The instances a live edit may keep: all but the music players.
    std::size_t instanceCount() const;
    bool has(const std::string& name) const { return name == "dac" || instances_.count(name) != 0; }
    // The instrument `name`, or null.
    Instrument* instrument(const std::string& name) const;

    // The input INSTANCE.PIN, or INSTRUMENT.NAME.PIN in every voice; raises LineError naming the
    // direction when the pin is an output.
    std::vector<audio::InputPin*> inputs(const std::string& ref) const;
    // The output INSTANCE.PIN; raises LineError naming the direction when the pin is an input.
    audio::OutputPin& output(const std::string& ref) const;

    // The pin `pin` of `module`, `word` naming it in messages; raises the engine's NoSuchPinError,
    // or a LineError saying which direction the pin goes when it is there the other way round.
    static audio::InputPin& inputOf(const audio::AudioModule& module, const std::string& word, const std::string& pin);
    static audio::OutputPin& outputOf(const audio::AudioModule& module, const std::string& word,
                                      const std::string& pin);

    // The score's value track of a float input, made and connected on first use.
    Track& track(const std::string& ref);
    // The score's queue of a message input, made and connected on first use.
    audio::MessageData& queue(const std::string& ref);
    // The message input of INSTANCE (its first) or INSTANCE.PIN, for `player` (the keys, MIDI,
    // OSC): its queue, made now if the score sends it nothing. Raises PatchError if there is no
    // such input or another module feeds it.
    audio::MessageData& messageInput(const std::string& ref, const std::string& player = "the keys");
    // The same for a line of the patch: raises LineError.
    audio::MessageData& lineMessageInput(const std::string& ref, const std::string& player);

    // The steps of a block before its graph pass: empty the message inputs, move the ramps on.
    void clearQueues();
    void advanceTracks();
    // The same, as flat lists for the walks of every block of a render: through the maps, those
    // walks cost a few percent of a long score's render.
    std::vector<audio::MessageData*> queueList() const;
    std::vector<Track*> trackList() const;
    // For OSC: the instances' names, and every track by its pin.
    std::vector<std::string> names() const;
    std::vector<std::pair<std::string, Track*>> tracksByPin() const;
    audio::OfflineRenderer& renderer() { return renderer_; }
    audio::modules::DAC& sink() { return renderer_.dac(); }
    void skipMusicTo(std::int64_t frame);

    // The longest music, in seconds; 0 without music.
    double musicSeconds() const;
    std::vector<std::string> musicFiles() const;
    // (line, text) for each input the graph needs but the patch leaves unconnected.
    std::vector<std::pair<int, std::string>> unconnected() const;

    // Live editing: every instance of this graph whose name and make are those of an instance of
    // `old` is replaced by the old one, wired as this graph wires its own, so that it keeps its
    // state (phases, filters, delay lines, envelopes, sounding voices). The audio thread must not
    // be running either graph meanwhile. Where a kept module now reads another source than
    // before, a Crossfade moves it from the old source to the new one. Answers the names taken
    // over.
    std::vector<std::string> adopt(Graph& old);
    // Lets go of the old graph's sources the crossfades read, once their fades are over and
    // before that graph goes; the audio thread must not be running this graph meanwhile.
    void releaseOld();

private:
    struct Music;
    struct Instance {
        std::shared_ptr<audio::AudioModule> module;
        int line = 0;
        std::string make;  // empty for music: never taken over
        Instrument* instrument = nullptr;
    };
    struct Ref {
        std::string instance;
        std::string inner;  // the voice's instance, for INSTRUMENT.NAME.PIN
        std::string pin;
    };
    Ref ref(const std::string& word) const;
    // Connects a kept module's input to `source`, through a crossfade from its old source.
    void rewire(audio::InputPin& pin, audio::AudioData* source);

    std::string file_;
    // Declaration order is destruction order in reverse: the graph goes before the music buffers
    // it plays from and before the data objects its inputs read.
    std::vector<std::unique_ptr<Music>> music_;
    std::map<std::string, std::unique_ptr<Track>> tracks_;               // by pin
    std::map<std::string, std::unique_ptr<audio::MessageData>> queues_;  // by pin
    audio::OfflineRenderer renderer_;
    std::map<std::string, Instance> instances_;
    // Read by kept modules, which may outlive this graph: whoever reads them then has been
    // rewired by the graph that follows.
    std::vector<std::unique_ptr<Crossfade>> seams_;
};

}  // namespace patch
