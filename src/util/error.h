// The root of the program's exceptions. Every failure the program names is a subclass carrying
// its formatted message. It travels up to the top level (main in vector2d.cpp), which prints
// "Error: " + what() and exits with status 1; a catch elsewhere only adds context, cleans up,
// goes on where a maker works live, or carries the failure across a thread.
#pragma once

#include <stdexcept>
#include <string>

namespace util {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace util
