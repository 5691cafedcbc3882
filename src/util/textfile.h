// Reading whole text files: `readLines` gives a file as its list of lines (shader sources are
// handed to GL line by line), `readFile` its raw bytes. Both fail with a `FileError`. Text files
// are small: anything that is not a regular file (a folder, a pipe, /dev/zero) or is larger than
// a limit is refused before it can fill the memory.
#pragma once

#include <cstddef>
#include <string>

#include "util/error.h"
#include "util/linkedlist.h"

namespace util {

class FileError : public Error {
public:
    using Error::Error;
};

// "Cannot open or create file '<name>'".
class FileOpenError : public FileError {
public:
    explicit FileOpenError(const std::string& fileName);
};

// The file opened but could not be read: "Cannot read file '<name>': <reason>", the reason being
// an I/O error's text, "not a regular file" (a directory, a pipe, a device) or "larger than N MiB".
class FileReadError : public FileError {
public:
    FileReadError(const std::string& fileName, const std::string& reason);
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// The largest text file read: hundreds of times the largest shader, logo or patch of the tree.
constexpr std::size_t MAX_TEXT_FILE_BYTES = std::size_t(16) << 20;

// Every byte of the file, unchanged. The name is used as given (relative to the working directory).
// Raises FileOpenError or FileReadError (for any read error, and for a file that is not regular or
// holds more than maxBytes bytes).
std::string readFile(const std::string& fileName, std::size_t maxBytes = MAX_TEXT_FILE_BYTES);

// The file's lines in order, without terminators. LF, CR LF, a lone CR and a byte 255 each end
// a line; a final terminator adds no empty line. No character-set conversion is made.
LinkedList<std::string> readLines(const std::string& fileName);

// The text with every control byte (below 0x20, and 0x7f) and every byte of 0x80 and above
// written as \xNN, for messages that quote a file's or a user's bytes: a NUL would cut a C
// string short, and a terminal would act on the others (a lone 0x9b starts an escape sequence
// where the terminal reads bytes as Latin-1). Only well-formed UTF-8 characters that a terminal
// shows (U+00A0 and above, so no C1 control) are kept: a name such as "café" reads as it is.
std::string printable(const std::string& text);

// A number for a message: as %g writes it with the fewest significant digits (6 at least) that
// read back as the very same double, so that two different values never look alike
// (9.999999999999999 is not "10").
std::string shortestDecimal(double value);

}  // namespace util
