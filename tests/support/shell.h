// Running helper commands (sox, oggenc, the built tools) through the shell from tests: the one
// quoting of a word for sh, which every path handed to a command line goes through.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace support {

// `s` as one sh word: in single quotes, each ' written as '\''.
inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs `command` through sh; throws unless it exits with status 0.
inline void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("command failed: " + command);
}

}  // namespace support
