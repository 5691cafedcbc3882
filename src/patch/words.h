// The words of a patch's lines, before any statement reads them: the lines as the author sees
// them, the words of a line, and the values words stand for (parameters, integers, note numbers,
// messages). Each raises LineError for a word it cannot take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/message.h"
#include "audio/parameters.h"

namespace patch {

// The lines of a patch as its author sees them: a UTF-8 byte-order mark at the start is no part
// of the first line, and LF, CR LF and a lone CR each end a line.
std::vector<std::string> patchLines(const std::string& bytes);

// Splits a line into words: blanks separate, double quotes group, a word starting with '#'
// starts a comment (inside a word it is a sharp: G#3). Refuses a word with a control byte or a
// byte that is no printable UTF-8 character.
std::vector<std::string> splitWords(const std::string& line);

// The value of a parameter as the engine parses it, except a number beyond the float range,
// which is refused, and a number too small for a normal float, which becomes the float nearest.
audio::Parameter parameterValue(const std::string& word);

// An integer of 32 bits, the whole word.
std::int32_t integer(const std::string& word);

// Refuses the line, with its usage, unless it has least to most words.
void expectWords(const std::vector<std::string>& words, std::size_t least, std::size_t most, const char* usage);

// A note number: an integer or a note name (C4 = 60).
std::int32_t noteNumber(const std::string& word);

// "noteon 60 100" and the other messages a patch can post, from words[first] on.
audio::Message parseMessage(const std::vector<std::string>& words, std::size_t first);

}  // namespace patch
