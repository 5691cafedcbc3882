// The reader of the patch format: one statement a line, each a row of one table that says its
// words, where it may stand (at the top, inside a pattern, inside an instrument) and what it does.
// The table drives the parsing, its usage errors, the list an unknown statement answers with and
// the statement list of docs/modules.md, so the four never disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "patch/graph.h"
#include "patch/score.h"

namespace patch {

class Instrument;

class Reader {
public:
    // Where a statement may stand.
    enum Place : unsigned { TOP = 1, IN_PATTERN = 2, IN_INSTRUMENT = 4 };

    using Words = std::vector<std::string>;
    struct Statement {
        const char* name;
        const char* usage;
        std::size_t leastWords;  // the name included
        std::size_t mostWords;
        unsigned places;
        void (Reader::*read)(const Words&);
        const char* summary;
    };
    static const std::vector<Statement>& statements();

    // The most module instances a patch builds, an instrument's counted once per voice: about
    // twice what a file of the largest size declares without instruments, so that instruments of
    // many voices do not multiply a patch's memory beyond what its lines could ask for anyway.
    static constexpr std::int64_t MAX_MODULES = 100'000;

    // The largest patch file read: fifty times the demo's whole soundtrack.
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t(1) << 20;

    // Reads `path` into the graph and the score; raises PatchError at the first faulty line, and
    // naming the file for one that cannot be read, is not a regular file or is larger than
    // MAX_FILE_BYTES.
    static void read(const std::string& path, Graph& graph, Score& score);

private:
    Reader(const std::string& path, Graph& graph, Score& score) : file_(path), graph_(graph), score_(score) {}
    void line(const Words& words);

    void module(const Words& words);
    void ogg(const Words& words);
    void set(const Words& words);
    void connect(const Words& words);
    void constant(const Words& words);
    void at(const Words& words);
    void play(const Words& words);
    void pattern(const Words& words);
    void instrument(const Words& words);
    void end(const Words& words);
    void seconds(const Words& words);
    void tempo(const Words& words);
    void midi(const Words& words);

    // Inside an instrument block: the inputs and outputs of INSTANCE.PIN in every voice, or of
    // an outer instance (an output only: outer instances may feed the voices).
    std::vector<audio::InputPin*> voiceInputs(const std::string& ref);
    std::vector<audio::OutputPin*> voiceOutputs(const std::string& ref);
    // Sets a parameter on `modules`, keeping the connections of inputs that still exist after it
    // (CHANNELS makes the numbered pins anew); refuses the line if a connection would be lost.
    void setKeepingConnections(const std::vector<audio::AudioModule*>& modules, const std::string& ref,
                               const std::string& parameter, const std::string& value);
    std::vector<Action>& actions();

    std::string file_;
    Graph& graph_;
    Score& score_;
    int line_ = 0;
    Pattern* pattern_ = nullptr;  // the pattern being read, until its end line
    std::string patternName_;
    Instrument* instrument_ = nullptr;  // the instrument being read, until its end line
    std::string instrumentName_;
    int openLine_ = 0;
    std::map<std::string, int> connectedAt_;
    std::int64_t modules_ = 0;  // built so far  // "instance.PIN" of a connected input: its line
};

}  // namespace patch
