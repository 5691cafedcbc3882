// The score side of a patch: times in seconds or beats, pitches by note name, and the timed
// actions a patch schedules (messages, stepped or ramped values on float inputs, patterns played
// again and again, transposed).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/message.h"
#include "patch/midimap.h"

namespace audio {
namespace modules {
class SimpleQueue;
}
class FloatData;
class MessageData;
}  // namespace audio

namespace patch {

// A word naming a time: "1.5" is seconds, "12b" or "12.5b" beats at the given tempo. Not
// negative, at most a day; raises LineError otherwise.
double parseTime(const std::string& word, double beatsPerMinute);

// A MIDI note number from a name: C4 is 60, A4 69; one sharp (#) or flat (b) may follow the
// letter; octaves -1 to 9. Returns false when the word is no note name.
bool parseNoteName(const std::string& word, int& note);
// Raises LineError for a note name without its octave ("A#"), which would read as no number.
void checkOctave(const std::string& word);

// A value for a float input: a number, a note name (its frequency in Hz, A4 = 440) or a note
// name followed by "ms" (the DELAY in milliseconds at which a KarplusStrong string sounds the
// note: its period less the string's loop of 1.5 samples).
struct Value {
    double number = 0.0;
    bool pitched = false;  // a note name: transposable
    int note = 0;
    bool periodMs = false;
    float resolve(int transpose) const;
};
Value parseValue(const std::string& word);

// A float input driven by the score: a constant that steps or ramps linearly, block by block.
struct Track {
    std::unique_ptr<audio::FloatData> data;
    float target = 0.0f;
    std::int64_t blocksLeft = 0;
    void start(float value, std::int64_t rampBlocks);
    void advance();
};

struct Pattern;

// One line of a score: what happens `time` seconds after its pattern (or the file) starts.
struct Action {
    enum class Kind { MESSAGE, VALUE, RAMP, PLAY };
    Kind kind = Kind::MESSAGE;
    double time = 0.0;
    int line = 0;                                 // in the patch file
    audio::MessageData* queue = nullptr;          // MESSAGE, into an input
    audio::modules::SimpleQueue* post = nullptr;  //   or posted to a queue module
    audio::Message message;
    bool pitchedMessage = false;  // note on or off: the note number is transposable
    Track* track = nullptr;       // VALUE, RAMP
    Value value;
    double rampSeconds = 0.0;
    const Pattern* pattern = nullptr;  // PLAY: repeated every pattern length from `time`
    double untilSeconds = 0.0;         //   while a repetition starts before this
    int transpose = 0;
};

struct Pattern {
    // Patterns playing patterns playing patterns: far more levels than a score's bars, riffs and
    // notes need, few enough that unrolling them stays cheap.
    static constexpr int MAX_DEPTH = 100;

    double lengthSeconds = 0.0;
    std::vector<Action> actions;
    int depth = 1;  // 1 + the depth of the deepest pattern it plays
};

// The score as read: the file's own timed lines, in order, the patterns they may play, the tempo
// of times written in beats and the duration a "seconds" line sets (0: none).
struct Score {
    double seconds = 0.0;
    double tempo = 110.0;  // beats per minute
    std::vector<Action> actions;
    std::map<std::string, std::unique_ptr<Pattern>> patterns;
    MidiMap midi;  // the midi lines: how MIDI plays the patch
};

// An action placed in time, with everything resolved.
struct ScheduledAction {
    std::int64_t block;
    const Action* action;
    int transpose;
};

// A score that asks for more work than a render allows: the file's line that started it.
struct ScoreError {
    int line;
    std::string message;
};

// The score unrolled lazily, in time: every action of the file's lines and of the patterns they
// play, in block order, and within a block in the order of the file with each play expanded in
// place. Only what falls before the end block is scheduled, and a repetition of a pattern is
// expanded only when its block comes, so a pattern played far past the render costs nothing.
class Timeline {
public:
    // The scheduling steps (actions placed, repetitions expanded) a render may take: the demo's
    // soundtrack takes 11 thousand for its two minutes, an hour ten times as dense 3.3 million.
    static constexpr std::int64_t MAX_STEPS = 4'000'000;

    // `score` (the file's own lines) must outlive the timeline.
    Timeline(const std::vector<Action>& score, std::int64_t endBlock);

    // The next action due at or before `block`; false when there is none (yet). Raises
    // ScoreError past MAX_STEPS steps.
    bool next(std::int64_t block, ScheduledAction& out);

private:
    // Where an entry sits in the file's order: the index of each line and the repetition of each
    // play on the way down from the file's own line. Entries share their prefixes, so that deep
    // nesting costs one node an entry.
    struct PathNode {
        std::shared_ptr<const PathNode> parent;
        std::int64_t index;
        int depth;
    };
    using Path = std::shared_ptr<const PathNode>;
    static Path extend(Path parent, std::int64_t index);
    static bool before(const PathNode* a, const PathNode* b);

    // An action due at `block`, or, for a PLAY, its repetition `repeat` due at the block of its
    // start. Entries of one block come out in the order of their paths.
    struct Entry {
        std::int64_t block;
        Path path;
        const Action* action;
        double offsetSeconds;  // of the pattern (or file) holding the action
        int transpose;         // of the pattern holding the action
        std::int64_t repeat;   // PLAY only
        int rootLine;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const;
    };
    // Queues `action` (or the repetition `repeat` of a PLAY) if it falls before the end.
    void add(const Action& action, double offsetSeconds, int transpose, std::int64_t repeat, Path path, int rootLine);
    void expand(const Entry& play);

    std::int64_t endBlock_;
    std::int64_t steps_ = 0;
    std::vector<Entry> heap_;
};

}  // namespace patch
