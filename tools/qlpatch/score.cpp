// Times resolve to the 64-frame block that holds them; a pattern's repetitions are computed in
// seconds from the play position, so long runs of a pattern do not drift by block rounding.
#include "score.h"

#include <cctype>
#include <cmath>

#include "audio/audiodata.h"
#include "audio/constants.h"
#include "lineerror.h"

namespace qlpatch {

namespace {

constexpr double LONGEST_SECONDS = 86400.0;

}  // namespace

// Always throws, so a caller needs no return after a failed check.
void failLine(const std::string& message) { throw LineError{message}; }

double parseNumber(const std::string& word) {
    std::size_t used = 0;
    double value = 0.0;
    try {
        // stod stops at the first character it cannot use, so "12x" gives 12 with `used` at 2 of
        // 3; comparing `used` with the word's length rejects it.
        value = std::stod(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != word.size() || !std::isfinite(value)) failLine("'" + word + "' is not a number");
    return value;
}

double parseTime(const std::string& word, double beatsPerMinute) {
    const bool beats = !word.empty() && word.back() == 'b';
    const double n = parseNumber(beats ? word.substr(0, word.size() - 1) : word);
    const double seconds = beats ? n * 60.0 / beatsPerMinute : n;
    if (n < 0.0 || seconds > LONGEST_SECONDS) failLine("time " + word + " is outside 0..86400 seconds");
    return seconds;
}

// `note` is written only on success. The letter may be in either case, the flat sign only lower
// case: "Bb3" is 11 - 1 + 12 * 4 = 58.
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
    // The length test comes first: for "C#" `i` is already past the last character, and exactly
    // one digit must remain.
    if (i + 1 != word.size() || !std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    const int octave = (word[i] - '0') * (negative ? -1 : 1);
    note = n + 12 * (octave + 1);
    return true;
}

float Value::resolve(int transpose) const {
    if (!pitched) return static_cast<float>(number);
    // Twelve semitones double the frequency: note 57 gives 220 Hz, or about 4.545 ms as a period.
    // Plain numbers ignore `transpose`.
    const double hz = 440.0 * std::pow(2.0, (note + transpose - 69) / 12.0);
    return static_cast<float>(periodMs ? 1000.0 / hz : hz);
}

Value parseValue(const std::string& word) {
    Value v;
    const bool ms = word.size() > 2 && word.compare(word.size() - 2, 2, "ms") == 0;
    // Note names are tried first; "5ms" is none, so it reaches parseNumber whole and fails there.
    if (parseNoteName(ms ? word.substr(0, word.size() - 2) : word, v.note)) {
        v.pitched = true;
        v.periodMs = ms;
    } else {
        v.number = parseNumber(word);
    }
    return v;
}

// A ramp starts from the present value, even in the middle of an earlier ramp. Zero or fewer
// blocks set the value at once and end any running ramp.
void Track::start(float value, std::int64_t rampBlocks) {
    target = value;
    blocksLeft = rampBlocks;
    if (rampBlocks <= 0) data->value = value;
}

void Track::advance() {
    if (blocksLeft <= 0) return;
    // Dividing what remains by the blocks left gives equal steps: 0 to 8 in 4 blocks passes 2, 4,
    // 6. The last block sets the target itself, which removes rounding error.
    data->value += (target - data->value) / static_cast<float>(blocksLeft);
    if (--blocksLeft == 0) data->value = target;
}

void schedule(const Action& action, double offsetSeconds, int transpose, std::vector<ScheduledAction>& out) {
    const double at = offsetSeconds + action.time;
    if (action.kind != Action::Kind::PLAY) {
        const auto frame = static_cast<std::int64_t>(std::llround(at * audio::SAMPLE_RATE_D));
        // `out` keeps a pointer to the action, so actions and patterns must neither move nor be
        // destroyed while the schedule is in use.
        out.push_back({frame / audio::BLOCK_SIZE, &action, transpose});
        return;
    }
    const double until = offsetSeconds + action.untilSeconds;
    // `until` counts from the enclosing start, not from `action.time`, and limits only where a
    // repetition starts: with offset 10, time 1, length 2 and until 5, they start at 11 and 13.
    // The length must be positive or the loop would not end. Entries are appended in expansion
    // order, not sorted by block.
    for (int k = 0; at + k * action.pattern->lengthSeconds < until; ++k) {
        for (const Action& inner : action.pattern->actions)
            schedule(inner, at + k * action.pattern->lengthSeconds, transpose + action.transpose, out);
    }
}

}  // namespace qlpatch
