// The failures of building and driving GLSL programs, each with its fixed message format.
#pragma once

#include <exception>
#include <string>

#include "util/error.h"

namespace gl {

class ShaderError : public util::Error {
public:
    explicit ShaderError(const std::string& message) : util::Error(message) {}
};

// A shader file that GL refuses to compile; carries GL's info log.
class CompileError : public ShaderError {
public:
    CompileError(const std::string& file, const std::string& log)
        : ShaderError("CompileError : Cannot compile " + file + "\nLOG :\n" + log), file_(file), log_(log) {}

    const std::string& file() const { return file_; }
    const std::string& log() const { return log_; }
    // GL's log with each "0:LINE(COLUMN): text" line given as "file:LINE: text", the way a
    // compiler names the place of a fault; other lines follow the file name.
    std::string placedLog() const;

private:
    std::string file_;
    std::string log_;
};

// A vertex and pixel shader pair that GL refuses to link.
class LinkError : public ShaderError {
public:
    LinkError(const std::string& vertexFile, const std::string& pixelFile)
        : ShaderError("LinkError : Cannot link shader (" + vertexFile + " + " + pixelFile + ")") {}
};

// A uniform that the linked program does not have, misspelt or dropped by the compiler
// because no code reads it; names the program by its two files.
class NotFoundUniformError : public ShaderError {
public:
    NotFoundUniformError(const std::string& name, const std::string& vertexFile, const std::string& pixelFile)
        : ShaderError("Not found uniform \"" + name + "\" (" + vertexFile + " + " + pixelFile + ")") {}
};

// A failure as the live program reports it: a compile error as its placed log without the last
// line break (file:line: message, a line for each fault), any other as its message.
std::string faultText(const std::exception& e);

}  // namespace gl
