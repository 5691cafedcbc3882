// The compile log with the places of its faults written as file:line.
#include "gl/shadererror.h"

#include <cstdio>
#include <sstream>

namespace gl {

std::string CompileError::placedLog() const {
    std::istringstream lines(log_);
    std::string line;
    std::string placed;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        // Mesa writes "0:12(5): error: ...": source string 0, line 12, column 5.
        int source = 0;
        int lineNumber = 0;
        int column = 0;
        int consumed = 0;
        // %n is not counted in the result, so 3 means that the three numbers were read, and
        // consumed stays 0 unless "):" followed them. For "0:12(5): error: x" it is 9, and a.frag
        // gives "a.frag:12: error: x".
        if (std::sscanf(line.c_str(), "%d:%d(%d): %n", &source, &lineNumber, &column, &consumed) == 3 && consumed > 0)
            placed += file_ + ":" + std::to_string(lineNumber) + ": " + line.substr(static_cast<size_t>(consumed));
        else
            placed += file_ + ": " + line;
        placed += '\n';
    }
    // An empty or blank log still yields one line naming the file.
    if (placed.empty()) placed = file_ + ": does not compile\n";
    return placed;
}

std::string faultText(const std::exception& e) {
    // The pointer form of the cast gives null for other exceptions instead of throwing.
    const auto* compile = dynamic_cast<const CompileError*>(&e);
    if (!compile) return e.what();
    std::string placed = compile->placedLog();
    if (!placed.empty() && placed.back() == '\n') placed.pop_back();
    return placed;
}

}  // namespace gl
