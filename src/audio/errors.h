// The audio engine's failures: one class per fault, each carrying its formatted message. They are
// thrown while a graph is being built (lookups, connections, parameters), never while it runs.
#pragma once

#include <string>

#include "util/error.h"

namespace audio {

// Builds each message in the constructor's initialiser list, so a throw site passes only the names
// involved. AudioError takes finished text and is also thrown directly, as delayLineSize does for
// an excessive delay. The classes below derive from it, so one handler for AudioError catches them
// too.
class AudioError : public util::Error {
public:
    explicit AudioError(const std::string& message) : util::Error(message) {}
};

class NoSuchPinError : public AudioError {
public:
    // Pin comes before module here, while BadInputTypeError takes the module first. Both are
    // strings, so the compiler accepts swapped arguments.
    NoSuchPinError(const std::string& pin, const std::string& module)
        : AudioError("No pin named " + pin + " in " + module) {}
};

class NoSuchParameterError : public AudioError {
public:
    NoSuchParameterError(const std::string& parameter, const std::string& module)
        : AudioError("No parameter named " + parameter + " in " + module) {}
};

class BadArgumentForParameter : public AudioError {
public:
    // The declared type goes before the given one, so the message ends, for instance, "is of type
    // float, not string".
    BadArgumentForParameter(const std::string& parameter, const std::string& module, const std::string& declaredType,
                            const std::string& givenType)
        : AudioError("Parameter " + parameter + " in " + module + " is of type " + declaredType + ", not " +
                     givenType) {}
};

class BadInputTypeError : public AudioError {
public:
    // InputPin::connect throws this before touching the old link, passing the accepted set already
    // turned into text.
    BadInputTypeError(const std::string& module, const std::string& pin, const std::string& accepted)
        : AudioError("Bad input type for " + module + "::" + pin + " : " + accepted + " expected") {}
};

class LinkIsImpossible : public AudioError {
public:
    LinkIsImpossible(const std::string& module, const std::string& pin, const std::string& targetModule,
                     const std::string& targetPin)
        : AudioError(module + "::" + pin + " cannot be linked to " + targetModule + "::" + targetPin) {}
};

class TooMuchArguments : public AudioError {
public:
    // With 2 declared and 3 given, the text reads "accepts up to 2 arguments, not 3".
    TooMuchArguments(const std::string& module, int declared, int given)
        : AudioError("Module " + module + " accepts up to " + std::to_string(declared) + " arguments, not " +
                     std::to_string(given)) {}
};

// The factory has no module of that name.
class NoSuchModuleError : public AudioError {
public:
    explicit NoSuchModuleError(const std::string& module) : AudioError("No module named " + module) {}
};

}  // namespace audio
