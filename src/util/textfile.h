// Reading whole text files: `readLines` gives a file as its list of lines (shader sources are
// handed to GL line by line), `readFile` its raw bytes. Both fail with a `FileError`.
#pragma once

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

// The file opened but could not be read (a directory, an I/O error): "Cannot read file '<name>'".
class FileReadError : public FileError {
public:
    explicit FileReadError(const std::string& fileName);
};

// Every byte of the file, unchanged. The name is used as given (relative to the working directory).
std::string readFile(const std::string& fileName);

// The file's lines in order, without terminators. LF, CR LF, a lone CR and a byte 255 each end
// a line; a final terminator adds no empty line. No character-set conversion is made.
LinkedList<std::string> readLines(const std::string& fileName);

}  // namespace util
