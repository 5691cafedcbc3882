// The words of a patch's lines: line ends, quotes and comments, numbers, note numbers and messages.
#include "patch/words.h"

#include <algorithm>
#include <cmath>

#include "patch/lineerror.h"
#include "patch/score.h"
#include "util/textfile.h"

namespace patch {

namespace {

// No name, number or file of a patch holds a control byte or a byte that is no printable UTF-8
// character: such a word is refused here, shown safely, before any message could carry it raw.
void checkPrintable(const std::string& word) {
    // A word passes only when its printable form is identical to it, so the test and the text
    // quoted in the error come from the same conversion.
    const std::string shown = util::printable(word);
    if (shown == word) return;
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there, hence
    // below 0x20, and be reported as a control character.
    const bool control =
        std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    failLine((control ? "control character in '" : "unprintable character in '") + shown + "'");
}

}  // namespace

std::vector<std::string> patchLines(const std::string& bytes) {
    std::vector<std::string> lines;
    // Bytes shorter than the mark compare unequal, so an empty patch starts at 0 and yields no
    // lines.
    std::size_t position = bytes.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    while (position < bytes.size()) {
        // The last line may lack a line end; min then turns npos into the size, and the substring
        // runs to the end.
        const std::size_t end = std::min(bytes.find_first_of("\r\n", position), bytes.size());
        lines.push_back(bytes.substr(position, end - position));
        position = end + 1;
        // CR LF is one line end: in "a\r\nb" the CR at 1 puts position at 2, and skipping the LF
        // there makes it 3. Otherwise an empty line would appear and shift all later lines by one.
        if (end < bytes.size() && bytes[end] == '\r' && position < bytes.size() && bytes[position] == '\n') ++position;
    }
    return lines;
}

audio::Parameter parameterValue(const std::string& word) {
    // The engine's own parser goes first; only a word it leaves as a string is tried as a number,
    // and plain text stays a string.
    audio::Parameter value = audio::Parameter::parse(word);
    if (value.type != audio::AudioParameterType::STRING) return value;
    double number = 0.0;
    if (!readNumber(word, number)) return value;
    // This must precede the cast, since converting a double beyond the float range is undefined.
    checkFitsFloat(word, number);
    return audio::Parameter::real(static_cast<float>(number));
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            // Only a '#' where a word would begin gets here, because the loop for unquoted words
            // consumes those inside one.
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // There is no escape character, so a quoted word cannot hold a quote. Two quotes in a
            // row give an empty word, which is kept.
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) failLine("unterminated quote");
            words.push_back(line.substr(i + 1, end - i - 1));
            checkPrintable(words.back());
            i = end + 1;
        } else {
            std::size_t end = i;
            // A quote also ends an unquoted word: a"b c"d splits into the three words a, b c and
            // d.
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
                   line[end] != '"') {
                ++end;
            }
            words.push_back(line.substr(i, end - i));
            checkPrintable(words.back());
            i = end;
        }
    }
    return words;
}

std::int32_t integer(const std::string& word) {
    const double v = parseNumber(word);
    // A double holds each 32-bit integer exactly, so the bounds are exact and the cast below
    // cannot overflow. 2.5 fails the floor test, as does NaN, which equals nothing; infinity fails
    // the range.
    if (v != std::floor(v) || v < INT32_MIN || v > INT32_MAX) failLine("'" + word + "' is not an integer");
    return static_cast<std::int32_t>(v);
}

void expectWords(const std::vector<std::string>& words, std::size_t least, std::size_t most, const char* usage) {
    if (words.size() < least || words.size() > most) failLine(std::string("usage: ") + usage);
}

std::int32_t noteNumber(const std::string& word) {
    int note = 0;
    if (parseNoteName(word, note)) return note;
    // Tried before integer() so that "A#" is reported as lacking its octave and not as a bad
    // number.
    checkOctave(word);
    return integer(word);
}

audio::Message parseMessage(const std::vector<std::string>& words, std::size_t first) {
    using audio::Message;
    const std::string& kind = words[first];
    // The words after the kind; words[first] must exist. With four words and first 1, args is 4 -
    // 1 - 1 = 2.
    const std::size_t args = words.size() - first - 1;
    auto needs = [&](std::size_t least, std::size_t most, const char* usage) {
        if (args < least || args > most) failLine(std::string("usage: ... ") + usage);
    };
    auto word = [&](std::size_t i) { return words[first + 1 + i]; };
    if (kind == "noteon") {
        needs(2, 2, "noteon NOTE VELOCITY");
        // The velocity is read before the note, so it is the one reported when both are bad. 0 is
        // accepted.
        const std::int32_t velocity = integer(word(1));
        if (velocity < 0 || velocity > 127) failLine("velocity " + word(1) + " is outside 0..127");
        return Message::withInts(Message::NOTE_ON, noteNumber(word(0)), velocity);
    }
    if (kind == "noteoff") {
        needs(1, 1, "noteoff NOTE");
        return Message::withInts(Message::NOTE_OFF, noteNumber(word(0)), 0);
    }
    if (kind == "voicestart") {
        needs(2, 2, "voicestart HZ AMPLITUDE");
        return Message::withFloats(Message::VOICE_START, parseFloat(word(0)), parseFloat(word(1)));
    }
    const std::pair<const char*, Message::Type> plain[] = {{"voicestop", Message::VOICE_STOP},
                                                           {"start", Message::START},
                                                           {"release", Message::RELEASE},
                                                           {"beat", Message::BEAT}};
    // These kinds take no arguments, so a trailing word is refused, and both float fields are sent
    // as zero.
    for (const auto& [name, type] : plain) {
        if (kind == name) {
            needs(0, 0, name);
            return Message::withFloats(type, 0.0f, 0.0f);
        }
    }
    failLine("unknown message '" + kind +
             "' (noteon, noteoff, voicestart, voicestop, start, release, beat, value, ramp)");
}

}  // namespace patch
