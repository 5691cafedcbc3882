// The score side of a patch: times in seconds or beats, pitches by note name, and the timed
// actions a patch schedules (messages, stepped or ramped values on float inputs, patterns played
// again and again, transposed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/message.h"

namespace audio {
namespace modules {
class SimpleQueue;
}
class FloatData;
class MessageData;
}  // namespace audio

namespace qlpatch {

// A word naming a time: "1.5" is seconds, "12b" or "12.5b" beats at the given tempo. Not
// negative, at most a day; raises LineError otherwise.
double parseTime(const std::string& word, double beatsPerMinute);

// A MIDI note number from a name: C4 is 60, A4 69; one sharp (#) or flat (b) may follow the
// letter; octaves -1 to 9. Returns false when the word is no note name.
bool parseNoteName(const std::string& word, int& note);

// A value for a float input: a number, a note name (its frequency in Hz, A4 = 440) or a note
// name followed by "ms" (its period in milliseconds, for delay-tuned strings).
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
    double lengthSeconds = 0.0;
    std::vector<Action> actions;
};

// An action placed in time, with everything resolved.
struct ScheduledAction {
    std::int64_t block;
    const Action* action;
    int transpose;
};

// Expands `action` (recursively for PLAY) into `out`, offset by `offsetSeconds` and transposed.
void schedule(const Action& action, double offsetSeconds, int transpose, std::vector<ScheduledAction>& out);

}  // namespace qlpatch
