// Times resolve to the 64-frame block that holds them; a pattern's repetitions are computed in
// seconds from the play position, so long runs of a pattern do not drift by block rounding.
#include "patch/score.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "audio/audiodata.h"
#include "audio/constants.h"
#include "audio/modules/karplusstrong.h"
#include "patch/lineerror.h"

namespace patch {

namespace {

// One day. At 44100 Hz that is about 3.8e9 frames, more than a signed 32-bit integer holds, so
// frames and blocks are counted in 64 bits.
constexpr double LONGEST_SECONDS = 86400.0;

}  // namespace

// Always throws, so the code after a failed check never runs; callers rely on this instead of
// returning.
void failLine(const std::string& message) { throw LineError{message}; }

// Reports whether the whole word is a number. `value` may be overwritten even when the result is
// false.
bool readNumber(const std::string& word, double& value) {
    // strtod skips leading blanks and reads "inf" and "nan": neither is a number written here.
    if (word.empty() || std::isspace(static_cast<unsigned char>(word[0]))) return false;
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an old ERANGE would
    // mislead the test below.
    errno = 0;
    value = std::strtod(word.c_str(), &end);
    // A number too large for a double, such as "1e999", is accepted as infinity. The caller's
    // range check then refuses it as too large, not as "not a number".
    const bool overflow = errno == ERANGE && std::isinf(value);
    // The end must be the word's end: "12x" stops at the x and is refused.
    return end == word.c_str() + word.size() && !std::isnan(value) && (overflow || !std::isinf(value));
}

double parseNumber(const std::string& word) {
    double value = 0.0;
    if (!readNumber(word, value)) failLine("'" + word + "' is not a number");
    return value;
}

void checkFitsFloat(const std::string& word, double value) {
    if (std::abs(value) > std::numeric_limits<float>::max())
        failLine("'" + word + "' does not fit a float (at most 3.4e38 in size)");
}

float parseFloat(const std::string& word) {
    const double value = parseNumber(word);
    checkFitsFloat(word, value);
    return static_cast<float>(value);
}

// A 'b' at the end means beats: "4b" at 120 beats per minute is 4 * 60 / 120 = 2 seconds. An
// overflowed number arrives as infinity and fails the upper limit.
double parseTime(const std::string& word, double beatsPerMinute) {
    const bool beats = !word.empty() && word.back() == 'b';
    const double n = parseNumber(beats ? word.substr(0, word.size() - 1) : word);
    const double seconds = beats ? n * 60.0 / beatsPerMinute : n;
    if (n < 0.0 || seconds > LONGEST_SECONDS) failLine("time " + word + " is outside 0..86400 seconds");
    return seconds;
}

// Reads a letter, an optional # or b, and an octave of one digit with an optional minus. `note` is
// written only on success.
bool parseNoteName(const std::string& word, int& note) {
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (word.size() < 2) return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    if (letter < 'A' || letter > 'G') return false;
    std::size_t i = 1;
    int n = semitones[letter - 'A'];
    if (word[i] == '#')
        ++n, ++i;
    else if (word[i] == 'b')
        --n, ++i;
    bool negative = false;
    if (i < word.size() && word[i] == '-') negative = true, ++i;
    if (i + 1 != word.size() || !std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    const int octave = (word[i] - '0') * (negative ? -1 : 1);
    // Octave -1 starts at note 0, so A4 is 9 + 12 * 5 = 69 and Bb3 is 11 - 1 + 12 * 4 = 58.
    note = n + 12 * (octave + 1);
    return true;
}

// Called once a word has failed as a note name: "A" or "C#" gets a hint about the octave here, and
// other words return quietly to be read as numbers.
void checkOctave(const std::string& word) {
    const bool accidental = word.size() == 2 && (word[1] == '#' || word[1] == 'b');
    if (word.empty() || (word.size() != 1 && !accidental)) return;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    if (letter >= 'A' && letter <= 'G')
        failLine("'" + word + "' is a note name without its octave: write " + word + "4 for the one above middle C");
}

// A plain number ignores the transposition. A note is tuned from A4, note 69, at 440 Hz, so A4
// transposed by 12 gives 880. With periodMs the frequency becomes a delay in milliseconds.
float Value::resolve(int transpose) const {
    if (!pitched) return static_cast<float>(number);
    const double hz = 440.0 * std::pow(2.0, (note + transpose - 69) / 12.0);
    return static_cast<float>(periodMs ? audio::modules::KarplusStrong::delayMsFor(hz) : hz);
}

Value parseValue(const std::string& word) {
    Value v;
    const bool ms = word.size() > 2 && word.compare(word.size() - 2, 2, "ms") == 0;
    if (parseNoteName(ms ? word.substr(0, word.size() - 2) : word, v.note)) {
        v.pitched = true;
        v.periodMs = ms;
    } else {
        checkOctave(ms ? word.substr(0, word.size() - 2) : word);
        // Takes the whole word, suffix included, so "ms" works only after a note: "A4ms" is read
        // above, while "5ms" fails here.
        v.number = parseFloat(word);
    }
    return v;
}

// Without ramp blocks the value applies at once. Otherwise the data keeps its present value, and
// advance() moves it from there.
void Track::start(float value, std::int64_t rampBlocks) {
    target = value;
    blocksLeft = rampBlocks;
    if (rampBlocks <= 0) data->value = value;
}

void Track::advance() {
    if (blocksLeft <= 0) return;
    // Dividing what remains by the blocks left gives equal steps: from 0 to 1 in 4 blocks the
    // value goes 0.25, 0.5, 0.75, 1.
    data->value += (target - data->value) / static_cast<float>(blocksLeft);
    // The last step sets the target itself, so rounding in the sums cannot leave the value
    // slightly off.
    if (--blocksLeft == 0) data->value = target;
}

Timeline::Path Timeline::extend(Path parent, std::int64_t index) {
    // Read before `parent` is moved into the node, after which it would be null.
    const int depth = parent ? parent->depth + 1 : 1;
    return std::make_shared<const PathNode>(PathNode{std::move(parent), index, depth});
}

// Nodes are compared by address, so two paths with a common beginning must share those very nodes,
// as extend() arranges.
bool Timeline::before(const PathNode* a, const PathNode* b) {
    // A prefix comes first (a play's repetition before the actions it holds); otherwise the
    // indexes where the two paths part decide.
    while (a->depth > b->depth) {
        // Climbing from the deeper path reached b itself, so b is a prefix of a and comes first.
        a = a->parent.get();
        if (a == b) return false;
    }
    while (b->depth > a->depth) {
        b = b->parent.get();
        if (a == b) return true;
    }
    while (a->parent != b->parent) a = a->parent.get(), b = b->parent.get();
    return a->index < b->index;
}

// The standard heap keeps its largest element in front, so the order is reversed to put the
// earliest there. Within one block the paths decide, which keeps the order of the score.
bool Timeline::Later::operator()(const Entry& a, const Entry& b) const {
    return a.block != b.block ? a.block > b.block : before(b.path.get(), a.path.get());
}

// Entries point at the actions in `score`, so it must outlive the timeline and stay unchanged.
Timeline::Timeline(const std::vector<Action>& score, std::int64_t endBlock) : endBlock_(endBlock) {
    for (std::size_t i = 0; i < score.size(); ++i)
        add(score[i], 0.0, 0, 0, extend(nullptr, static_cast<std::int64_t>(i)), score[i].line);
}

// Schedules an action, or one repetition of a play, if it falls within the render. Only one
// repetition of a play waits in the heap at a time; expand() adds the next when this one is taken.
void Timeline::add(const Action& action, double offsetSeconds, int transpose, std::int64_t repeat, Path path,
                   int rootLine) {
    // Counted before the checks below, so actions that are then dropped count too. The error names
    // the top-level line that led here.
    if (++steps_ > MAX_STEPS) {
        throw ScoreError{rootLine, "the score asks for more than " + std::to_string(MAX_STEPS / 1'000'000) +
                                       " million scheduled actions and pattern repetitions within the render;"
                                       " play patterns less often or nest them less deeply"};
    }
    // The same sums, in the same order, as a whole score unrolled at once: a repetition's offset
    // is its play's start plus whole pattern lengths, so long runs do not drift by rounding.
    double at = offsetSeconds + action.time;
    if (action.kind == Action::Kind::PLAY) {
        at += static_cast<double>(repeat) * action.pattern->lengthSeconds;
        // A repetition must start strictly before UNTIL: with length 4, from 0 until 8, those at 0
        // and 4 play and the one at 8 does not.
        if (!(at < offsetSeconds + action.untilSeconds)) return;
    }
    // Rounded to the nearest frame first, then down to its block: 0.01 s at 44100 Hz is frame 441,
    // in block 6 of 64 frames.
    const auto frame = static_cast<std::int64_t>(std::llround(at * audio::SAMPLE_RATE_D));
    const std::int64_t block = frame / audio::BLOCK_SIZE;
    // Later repetitions and nested actions start no earlier: nothing after this is inside the render.
    if (block >= endBlock_) return;
    if (action.kind == Action::Kind::PLAY) path = extend(std::move(path), repeat);
    heap_.push_back({block, std::move(path), &action, offsetSeconds, transpose, repeat, rootLine});
    std::push_heap(heap_.begin(), heap_.end(), Later());
}

// Replaces a repetition with its pattern's actions and the play's next repetition. Transpositions
// add up through nested plays: 12 outside and -5 inside make 7.
void Timeline::expand(const Entry& play) {
    const Action& action = *play.action;
    const double start =
        play.offsetSeconds + action.time + static_cast<double>(play.repeat) * action.pattern->lengthSeconds;
    for (std::size_t i = 0; i < action.pattern->actions.size(); ++i) {
        add(action.pattern->actions[i], start, play.transpose + action.transpose, 0,
            extend(play.path, static_cast<std::int64_t>(i)), play.rootLine);
    }
    // The play's own path is the repetition's without its last step.
    add(action, play.offsetSeconds, play.transpose, play.repeat + 1, play.path->parent, play.rootLine);
}

// Gives out one due action per call, so the caller repeats it until it returns false, which leaves
// `out` untouched. Plays are expanded on the way, and what they add for the same block is still
// found by this loop.
bool Timeline::next(std::int64_t block, ScheduledAction& out) {
    while (!heap_.empty() && heap_.front().block <= block) {
        std::pop_heap(heap_.begin(), heap_.end(), Later());
        // Taken out of the heap before expand() runs, since the entries it pushes may reallocate
        // the heap under a reference.
        const Entry entry = std::move(heap_.back());
        heap_.pop_back();
        if (entry.action->kind == Action::Kind::PLAY) {
            expand(entry);
        } else {
            out = {entry.block, entry.action, entry.transpose};
            return true;
        }
    }
    return false;
}

}  // namespace patch
