// The fault of one line of a patch, before the patch adds its file and line number, and the
// parsing helpers that raise it.
#pragma once

#include <string>

#include "util/error.h"

namespace patch {

// A fault in a patch file: "file:line: message".
class PatchError : public util::Error {
public:
    PatchError(const std::string& file, int line, const std::string& message)
        : util::Error(file + ":" + std::to_string(line) + ": " + message) {}
    PatchError(const std::string& file, const std::string& message) : util::Error(file + ": " + message) {}
};

struct LineError {
    std::string message;
};

[[noreturn]] void failLine(const std::string& message);

// A number, the whole word: finite, or infinite when it is too large even for a double, so that
// each caller's range check names the value. readNumber answers false where parseNumber raises.
bool readNumber(const std::string& word, double& value);
double parseNumber(const std::string& word);

// A number for a float of the engine: refused, saying so, when its size is beyond the float
// range (a float would turn it into infinity); a tiny one becomes 0 or a subnormal as usual.
float parseFloat(const std::string& word);

// Raises LineError if `word` is a number beyond the float range.
void checkFitsFloat(const std::string& word, double value);

}  // namespace patch
