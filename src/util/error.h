// The root of the program's exceptions. Every failure the program names is a subclass carrying
// its formatted message; only the top level in vector2d.cpp catches, prints "Error: " + what()
// and exits with status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace util {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace util
