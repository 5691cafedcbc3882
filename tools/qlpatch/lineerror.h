// The fault of one line of a patch, before the patch adds its file and line number, and the
// parsing helpers that raise it.
#pragma once

#include <string>

namespace qlpatch {

struct LineError {
    std::string message;
};

[[noreturn]] void failLine(const std::string& message);

// A finite number, the whole word.
double parseNumber(const std::string& word);

}  // namespace qlpatch
